// Secrets in a file of the user's data folder (mode 0600), for desktops without a Secret Service:
// each entry sealed like the account passwords, bound to its name, so an entry copied under
// another name or to another computer opens nothing. The file is rewritten whole through a
// temporary file and a rename, so a crash leaves the old file or the new one, never half of one.
#pragma once

#include "SecretStore.h"

#include <QMap>

#include <mutex>

class DataProtection;

class SealedFileStore : public SecretStore {
public:
    SealedFileStore(QString path, DataProtection& protection);

    std::optional<QByteArray> lookup(const QString& name) override;
    void store(const QString& name, const QByteArray& secret) override;
    void remove(const QString& name) override;

private:
    QMap<QString, QByteArray> read() const; // name -> sealed
    void write(const QMap<QString, QByteArray>& entries) const;

    const QString m_path;
    DataProtection& m_protection;
    std::mutex m_mutex;
};
