// The second account of SecondUser.h: looked up by name, made with useradd when missing.
#include "SecondUser.h"

#include <QProcess>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr char kName[] = "lorvu-second";

} // namespace

std::optional<SecondUser> SecondUser::get(QString* why) {
    if (const passwd* pw = ::getpwnam(kName))
        return SecondUser(pw->pw_uid, pw->pw_gid);
    if (::geteuid() != 0) {
        *why = QStringLiteral("the account %1 is missing and only root can make it").arg(QLatin1String(kName));
        return std::nullopt;
    }
    const QString useradd = QStandardPaths::findExecutable(QStringLiteral("useradd"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (useradd.isEmpty()) {
        *why = QStringLiteral("useradd is missing");
        return std::nullopt;
    }
    QProcess add;
    add.start(useradd, {QStringLiteral("--system"), QStringLiteral("--user-group"), QStringLiteral("--no-create-home"),
                        QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"), QStringLiteral("--shell"),
                        QStringLiteral("/usr/sbin/nologin"), QLatin1String(kName)});
    add.waitForFinished(30000);
    // Another test may have made it in the meantime (useradd then fails): the lookup decides.
    if (const passwd* pw = ::getpwnam(kName))
        return SecondUser(pw->pw_uid, pw->pw_gid);
    *why = QStringLiteral("useradd failed: %1").arg(QString::fromLocal8Bit(add.readAllStandardError()).trimmed());
    return std::nullopt;
}

bool SecondUser::become() const {
    return ::setgroups(0, nullptr) == 0 && ::setgid(m_gid) == 0 && ::setuid(m_uid) == 0 && ::geteuid() == m_uid &&
           ::setuid(0) != 0; // root for good no more
}
