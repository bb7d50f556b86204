// The program's start-up entry. On Windows it was a shortcut in the user's Start-up folder; on a
// Linux desktop it is a Desktop Entry in the XDG autostart folder, which every freedesktop session
// (GNOME, KDE, Xfce, ...) runs at log-in. The settings apply creates or removes it; failures are the
// caller's to ignore, so every operation only reports success.
#pragma once

#include <QString>

class AutostartEntry {
public:
    virtual ~AutostartEntry() = default;
    // Writes the entry that starts `target` in the folder `workDir`, replacing an older one.
    virtual bool SozdatYarlyk(const QString& target, const QString& workDir, const QString& description) = 0;
    // Deletes the entry; a missing entry is no failure.
    virtual bool UdalitYarlyk() = 0;
};

class XdgAutostartEntry : public AutostartEntry {
public:
    // `configHome` stands in for $XDG_CONFIG_HOME (tests); empty means the environment's.
    explicit XdgAutostartEntry(QString configHome = {});

    bool SozdatYarlyk(const QString& target, const QString& workDir, const QString& description) override;
    bool UdalitYarlyk() override;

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

enum class YarlykResult {
    Done,
    Failed,      // the entry could not be written or removed; the caller ignores it
    UnnamedPath, // the program's path cannot stand in an entry; nothing was written
};

// Creates the entry when `AutoZagr` is on, removes it when off. Refuses to write an entry that
// could not start the program (see XdgAutostartEntry::canName) and says so; every other failure
// is the caller's to ignore.
YarlykResult YarlykAvto(bool AutoZagr, AutostartEntry& entry, const QString& exePath, const QString& PapkaProg);
