// The data file "Posl.kvd": the one place where settings, accounts, reminders and the server
// directory outlive a run. It is read once at start-up and written whole on every save; a save
// goes to a new file beside the old one, which replaces it only when complete, so a failure
// leaves the old file as it was.
#pragma once

#include "DataFileContent.h"
#include "DataProtection.h"
#include "State.h"
#include "UserDialogs.h"

#include <QString>

#include <stdexcept>

// A save that could not complete. The text names the file and carries the system's own error
// text; the window shows it in a message box. The old file is untouched.
class DataFileError : public std::runtime_error {
public:
    explicit DataFileError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

inline const QString kDataFileName = QStringLiteral("Posl.kvd");

// The user's private data folder of the program: $XDG_DATA_HOME/lorvu-mail, or
// ~/.local/share/lorvu-mail when XDG_DATA_HOME is unset or not absolute.
QString userDataFolder();

// Where the data file lives: in the program's folder when that folder is writable (a portable
// install), otherwise in userDataFolder(); always there for an installed program, whose shared
// folder may be writable to root but is no user's own.
QString dataFilePath(const QString& papkaProg);

struct DataFileReadResult {
    enum Status {
        Missing,        // no file, or it cannot be opened: the defaults stand
        NoSignature,    // not an LZSS stream
        Damaged,        // an LZSS stream that does not decompress
        UnknownVersion, // a tag other than 2.19a and 2.19b: nothing read
        Partial,        // the content ends inside a field: what came before it was read
        Read,           // every field read
    };
    Status status = Missing;
    QString version;
    QString error; // for Missing: the system's reason (empty when the file does not exist)
};

// Reads the file at `path` into the state without any message or side effect.
DataFileReadResult ReadDataFile(const QString& path, AppState& s, DataProtection& protection);

// Start-up read: ReadDataFile, then "Не могу открыть фаил данных." when the file exists but cannot
// be read whole (no signature, a damaged stream, a content cut short). A file that was not read
// whole (those cases and an unknown version) is first copied beside itself as "Posl.kvd.bad"
// (or .bad2, .bad3, ...), because the next save replaces it.
DataFileReadResult ChtenieDannyh(AppState& s, const QString& path, DataProtection& protection, UserDialogs& dialogs);

// Writes the whole state to `path`: cuts the texts to their limits (in memory too), hashes an
// older plain start-up password, protects the account passwords, compresses at level 4 and
// replaces the file atomically. A state that read no identifier takes the one written
// (Nastr.KompId := TekKompId). Returns false, leaving the old file, when the compressor refuses
// the content. Throws DataFileError when the save cannot complete.
bool ZapisDannyh(AppState& s, const QString& path, DataProtection& protection);

// Replaces `path` by `bytes` through a temporary file in the same folder that is written,
// fsync'ed and renamed over it; creates a missing folder with mode 0700. Throws DataFileError.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
