// libsecret behind SecretStore; see SecretServiceStore.h.
#include "SecretServiceStore.h"

#include <QFileInfo>

#include <libsecret/secret.h>

#include <stdexcept>

namespace {

// Turns libsecret's blocking calls into the SecretStore operations. connect() is the only way to
// get an object, and hands one out after finding a bus and making one trial lookup. Every request
// uses this schema with the single attribute "name", and an error in lookup, store or remove
// leaves through fail() as an exception.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.lorvu.LorvuMail.Secret",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &s;
}

// Takes ownership of the error: its message is copied into the text before it is freed.
[[noreturn]] void fail(const char* what, GError* error) {
    const std::string text = std::string("the keyring ") + what + ": " + (error ? error->message : "no answer");
    if (error)
        g_error_free(error);
    throw std::runtime_error(text);
}

// GLib would start a bus of its own (dbus-launch) for a session that has none; we only look.
bool sessionBusThere() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) {
        // With "unix:path=/run/user/1000/bus,guid=ab" the match is at 0, mid(10) drops the prefix,
        // and the cut at the comma leaves "/run/user/1000/bus", which must exist. An address
        // without such a path is accepted unchecked.
        const qsizetype at = address.indexOf("unix:path=");
        if (at < 0)
            return true;
        const QByteArray path = address.mid(at + 10).split(',').first();
        return QFileInfo::exists(QString::fromLocal8Bit(path));
    }
    // With no address set, the bus socket is looked for at its usual place in the runtime folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

std::unique_ptr<SecretServiceStore> SecretServiceStore::connect() {
    if (!sessionBusThere())
        return nullptr;
    // Getting the service object asks the bus nothing; a session bus with no keyring on it (and
    // none it can start) only shows in a real request, so one lookup decides.
    GError* error = nullptr;
    gchar* text =
        secret_password_lookup_sync(schema(), nullptr, &error, "name", "lorvu-mail: is a keyring there?", nullptr);
    // Only an error means no keyring. The trial name being absent gives null text without an
    // error, which still counts as an answer.
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    secret_password_free(text);
    return std::unique_ptr<SecretServiceStore>(new SecretServiceStore());
}

std::optional<QByteArray> SecretServiceStore::lookup(const QString& name) {
    GError* error = nullptr;
    const QByteArray n = name.toUtf8();
    gchar* text = secret_password_lookup_sync(schema(), nullptr, &error, "name", n.constData(), nullptr);
    if (error)
        fail("could not be read", error);
    // Null without an error means that nothing is stored under this name.
    if (!text)
        return std::nullopt;
    const QByteArray value = QByteArray::fromBase64(QByteArray(text));
    secret_password_free(text);
    return value;
}

void SecretServiceStore::store(const QString& name, const QByteArray& secret) {
    GError* error = nullptr;
    const QByteArray n = name.toUtf8();
    const QByteArray label = "Lorvu Mail: " + n;
    const QByteArray value = secret.toBase64();
    // An item with the same attributes is updated, so storing a name again replaces its secret.
    if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.constData(), nullptr,
                                    &error, "name", n.constData(), nullptr))
        fail("did not take the secret", error);
}

void SecretServiceStore::remove(const QString& name) {
    GError* error = nullptr;
    const QByteArray n = name.toUtf8();
    secret_password_clear_sync(schema(), nullptr, &error, "name", n.constData(), nullptr);
    // The call also returns false when nothing matched, so only the error is tested and removing
    // an absent name succeeds.
    if (error)
        fail("did not remove the secret", error);
}
