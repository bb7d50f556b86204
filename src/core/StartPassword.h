// The start-up password's stored form and the check of a typed password against it. The stored
// form is a PBKDF2-HMAC-SHA256 hash text; a stored text of 1 to 16 characters comes from an
// older file and is the password itself, accepted as such until the next save replaces it.
#pragma once

#include <QByteArray>
#include <QString>

// Iterations of a newly made hash text.
inline constexpr int kPassIterations = 600000;
// Hash texts with more iterations than this are refused rather than computed for minutes.
inline constexpr int kPassMaxIterations = 10000000;

// True when `typed` is the start-up password whose stored form is `stored` (empty: only the
// empty text; an older plain password: equal text, case matters; a hash text: same PBKDF2 key).
bool SverkaPass(const QString& typed, const QString& stored);

// The stored form of a newly chosen password: empty for an empty text, else a hash text with a
// fresh random salt.
QString NovyiPass(const QString& text);

// A stored form that is an older plain password, which the next save turns into a hash text.
bool isOldPlainPassword(const QString& stored);

// The hash text of `pass` under the given salt (16 bytes) and iteration count:
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<key, Base64>".
QString PassHashText(const QString& pass, const QByteArray& salt, int iterations);
