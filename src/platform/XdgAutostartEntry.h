// The start-up entry on a Linux desktop. On Windows it was a shortcut in the user's Start-up
// folder; here it is a Desktop Entry in the XDG autostart folder, which every freedesktop session
// (GNOME, KDE, Xfce, ...) runs at log-in.
#pragma once

#include "AutostartEntry.h"

class XdgAutostartEntry : public AutostartEntry {
public:
    // `configHome` stands in for $XDG_CONFIG_HOME (tests); empty means the environment's.
    explicit XdgAutostartEntry(QString configHome = {});

    bool SozdatYarlyk(const QString& target, const QString& workDir, const QString& description) override;
    bool removeShortcut() override;

    // The autostart folder: $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when the variable is
    // unset, empty or not an absolute path (as the XDG base directory rules require).
    QString autostartFolder() const;
    // The full path of our entry in it.
    QString entryPath() const;

    // The Desktop Entry text for the given values; pure, for tests.
    static QString entryText(const QString& target, const QString& workDir, const QString& description);
    // One Exec argument quoted by the Desktop Entry rules, string escapes included.
    static QString quoteExecArg(const QString& arg);
    // A plain string value with the Desktop Entry string escapes.
    static QString escapeString(const QString& value);
    // Whether a Desktop Entry can name `path`. The entry is UTF-8 text, so a path whose name on disk
    // is not valid UTF-8 (Qt turns such bytes into U+FFFD) cannot be written into it: the session
    // would look for another file and the program would silently not start.
    static bool canName(const QString& path);

    static inline const QString FileName = QStringLiteral("lorvu-mail.desktop");

private:
    QString m_configHome;
};
