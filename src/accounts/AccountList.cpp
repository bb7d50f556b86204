// The account list's texts and order; see AccountList.h.
#include "AccountList.h"

#include <QLocale>

QString upperCased(const QString& s) {
    return QLocale::system().toUpper(s);
}

QString webMailAddress(const AListEm& em) {
    if (!em.UrlVhod.isEmpty())
        return em.UrlVhod;
    return QStringLiteral("http://") + em.Domain.trimmed();
}

QString accountColumnText(const AListEm& em, int column) {
    switch (column) {
    case EmColLogin:
        return em.Login;
    case EmColDomain:
        return em.Domain;
    case EmColHost:
        return em.HostIMAP;
    case EmColPort:
        return QString::number(em.PortIMAP);
    default:
        return {};
    }
}

int compareAccounts(const AListEm& a, const AListEm& b, int column) {
    // Texts compare by character code after upper-casing, not by collation, so the order does
    // not depend on anything but the locale's case rules.
    auto texts = [](const QString& x, const QString& y) {
        const int c = upperCased(x).compare(upperCased(y), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    switch (column) {
    case EmColLogin:
        return texts(a.Login, b.Login);
    case EmColDomain:
        return texts(a.Domain, b.Domain);
    case EmColHost:
        return texts(a.HostIMAP, b.HostIMAP);
    case EmColPort:
        return a.PortIMAP < b.PortIMAP ? -1 : (a.PortIMAP > b.PortIMAP ? 1 : 0);
    default:
        return 0;
    }
}
