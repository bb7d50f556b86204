// Protection of the account passwords stored in the data file: bytes sealed so that only this
// user on this computer can open them again, and only for the account they were sealed for. The
// data file sees only this interface; the real form lives in src/platform (a key kept in the
// user's private folder), tests give it a key in a test folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class DataProtection {
public:
    virtual ~DataProtection() = default;
    // The sealed form of `plain`, bound to `binding` (what the bytes belong to; it is not stored).
    // Throws std::runtime_error with the system's text when the key cannot be made or read.
    virtual QByteArray Protect(const QByteArray& plain, const QByteArray& binding) = 0;
    // The plain bytes, or nothing when `sealed` was not made by this user's key on this computer
    // for this same binding (or is damaged, or there is no key). A form sealed before bindings
    // existed opens under any binding.
    virtual std::optional<QByteArray> Unprotect(const QByteArray& sealed, const QByteArray& binding) = 0;
    // Why sealed passwords cannot be opened now although their key exists (kept in a keyring that
    // does not answer); empty when nothing stands in the way.
    virtual QString keyProblem() { return {}; }
};
