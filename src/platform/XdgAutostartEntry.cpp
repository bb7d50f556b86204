// The XDG autostart entry. The Exec line is written so that any program folder works: the
// executable's path is always double-quoted with the Desktop Entry escapes for `"`, `` ` ``, `$`
// and `\`, a literal `%` is doubled so that it is not read as a field code, and then the general
// string escapes are applied on top (a backslash thus becomes four of them), as the Desktop Entry
// rules order. The file is replaced atomically so a half-written entry never reaches the session.
#include "XdgAutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

XdgAutostartEntry::XdgAutostartEntry(QString configHome) : m_configHome(std::move(configHome)) {}

QString XdgAutostartEntry::autostartFolder() const {
    QString base = m_configHome;
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative values are invalid by the base directory rules and must be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString XdgAutostartEntry::entryPath() const {
    return autostartFolder() + QLatin1Char('/') + FileName;
}

QString XdgAutostartEntry::escapeString(const QString& value) {
    QString out;
    out.reserve(value.size() + 8);
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case ' ':
            // Leading blanks would be trimmed by readers.
            out += i == 0 ? QStringLiteral("\\s") : QStringLiteral(" ");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString XdgAutostartEntry::quoteExecArg(const QString& arg) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeString(quoted);
}

QString XdgAutostartEntry::entryText(const QString& target, const QString& workDir, const QString& description) {
    QString t;
    t += QStringLiteral("[Desktop Entry]\n");
    t += QStringLiteral("Type=Application\n");
    t += QStringLiteral("Version=1.0\n");
    t += QStringLiteral("Name=Lorvu Mail\n");
    t += QStringLiteral("Comment=") + escapeString(description) + QLatin1Char('\n');
    // GIO checks that the Exec program exists before it expands "%%", so a program path with a
    // percent sign would be refused there; `env` runs it just the same and passes that check.
    const QString exec =
        target.contains(QLatin1Char('%')) ? QStringLiteral("env ") + quoteExecArg(target) : quoteExecArg(target);
    t += QStringLiteral("Exec=") + exec + QLatin1Char('\n');
    t += QStringLiteral("Path=") + escapeString(workDir) + QLatin1Char('\n');
    t += QStringLiteral("Terminal=false\n");
    t += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return t;
}

bool XdgAutostartEntry::SozdatYarlyk(const QString& target, const QString& workDir, const QString& description) {
    const QString folder = autostartFolder();
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile f(entryPath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(entryText(target, workDir, description).toUtf8());
    return f.commit();
}

bool XdgAutostartEntry::removeShortcut() {
    const QString path = entryPath();
    QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    return QFile::remove(path);
}

bool XdgAutostartEntry::canName(const QString& path) {
    // A name that really holds U+FFFD exists under that name; one decoded from bad bytes does not.
    return !path.contains(QChar::ReplacementCharacter) || QFileInfo::exists(path);
}
