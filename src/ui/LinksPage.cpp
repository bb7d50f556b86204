// The links page; see the header.
#include "LinksPage.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

const std::array<LinksPage::Entry, LinksPage::kEntries>& LinksPage::entries() {
    static const std::array<Entry, kEntries> list = {{
        {QStringLiteral("Lorvu Mail"), QStringLiteral("LorvuMail_help.html")},
        {QStringLiteral("Qt 6"), QStringLiteral("https://www.qt.io/")},
        {QStringLiteral("OpenSSL"), QStringLiteral("https://www.openssl.org/")},
        {QStringLiteral("GMime"), QStringLiteral("https://github.com/jstedfast/gmime")},
        {QStringLiteral("curl"), QStringLiteral("https://curl.se/")},
        {QStringLiteral("libcanberra"), QStringLiteral("https://0pointer.de/lennart/projects/libcanberra/")},
        {QStringLiteral("Dovecot"), QStringLiteral("https://www.dovecot.org/")},
        {QStringLiteral("CMake"), QStringLiteral("https://cmake.org/")},
        {QStringLiteral("Debian"), QStringLiteral("https://www.debian.org/")},
        {QStringLiteral("Sound Theme"),
         QStringLiteral("https://www.freedesktop.org/wiki/Specifications/sound-theme-spec/")},
        {QStringLiteral("RFC 9051"), QStringLiteral("https://www.rfc-editor.org/rfc/rfc9051")},
    }};
    return list;
}

LinksPage::LinksPage(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ScrollBox_NNP"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(this);
    auto* g = new QGridLayout(inner);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(8);
    for (int i = 0; i < kEntries; ++i) {
        const Entry& e = entries()[i];
        const QString n = QString::number(i + 1);
        auto* b = new QPushButton(e.name, inner);
        b->setObjectName(QStringLiteral("Button_NP") + n);
        b->setMinimumWidth(130);
        auto* link = new QLabel(inner);
        link->setObjectName(QStringLiteral("LinkLabel_NP") + n);
        link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(e.address.toHtmlEscaped()));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setCursor(Qt::PointingHandCursor);
        auto* opis = new QLabel(inner);
        opis->setObjectName(QStringLiteral("Label_NPOpis") + n);
        opis->setTextFormat(Qt::PlainText);
        opis->setWordWrap(true);
        opis->setCursor(Qt::PointingHandCursor);
        opis->installEventFilter(this);
        g->addWidget(b, i, 0);
        g->addWidget(link, i, 1);
        g->addWidget(opis, i, 2);
        connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT linkClicked(i); });
        connect(link, &QLabel::linkActivated, this, [this, i] { Q_EMIT linkClicked(i); });
        Button_NP[i] = b;
        LinkLabel_NP[i] = link;
        Label_NPOpis[i] = opis;
    }
    g->setColumnStretch(2, 1);
    g->setRowStretch(kEntries, 1);
    setWidget(inner);
}

bool LinksPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < kEntries; ++i)
            if (watched == Label_NPOpis[i]) {
                Q_EMIT linkClicked(i);
                return true;
            }
    return QScrollArea::eventFilter(watched, event);
}
