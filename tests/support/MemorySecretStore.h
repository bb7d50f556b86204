// A SecretStore in memory, for tests that do not look at where secrets are kept.
#pragma once

#include "SecretStore.h"

#include <QMap>

#include <mutex>

// Keeps secrets in a map behind one mutex that every method takes, so calls from several threads
// do not collide. items() hands out a copy.
class MemorySecretStore : public SecretStore {
public:
    std::optional<QByteArray> lookup(const QString& name) override {
        std::lock_guard lock(m_mutex);
        // A secret stored empty must differ from a missing name, and value() alone gives an empty
        // array for both.
        if (!m_items.contains(name))
            return std::nullopt;
        return m_items.value(name);
    }
    void store(const QString& name, const QByteArray& secret) override {
        std::lock_guard lock(m_mutex);
        m_items.insert(name, secret);
    }
    void remove(const QString& name) override {
        std::lock_guard lock(m_mutex);
        m_items.remove(name);
    }
    QMap<QString, QByteArray> items() const {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

private:
    mutable std::mutex m_mutex;
    QMap<QString, QByteArray> m_items;
};
