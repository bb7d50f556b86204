// Where secrets live. With a private session bus and a keyring daemon of the test's own: a refresh
// token and the key that seals passwords are in the keyring and in no file of the data folder, an
// existing key file is moved there and passwords sealed before still open, and a later start whose
// keyring does not answer makes no new key. Without a session bus: the sealed file, mode 0600.
#include "BrowserSignInMark.h"
#include "Clock.h"
#include "FakeClock.h"
#include "MachineKeyProtection.h"
#include "OAuthTokens.h"
#include "SealedFileStore.h"
#include "SecretServiceStore.h"
#include "SilentKeyring.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Every file under `folder` that holds `bytes`.
QStringList filesHolding(const QString& folder, const QByteArray& bytes) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(bytes))
            out.append(f.fileName());
    }
    return out;
}

AListEm account() {
    AListEm em;
    em.Login = QStringLiteral("user");
    em.Domain = QStringLiteral("example.test");
    em.HostIMAP = QStringLiteral("imap.example.test");
    em.Parol = kBrowserSignInMark;
    return em;
}

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QProcess m_bus;
    QProcess m_keyringDaemon;
    QString m_data; // the user's data folder

    QString machineId() const { return m_tmp.filePath(QStringLiteral("machine-id")); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_data = m_tmp.filePath(QStringLiteral("data"));
        QDir().mkpath(m_data);
        QFile id(machineId());
        QVERIFY(id.open(QIODevice::WriteOnly));
        id.write("0123456789abcdef0123456789abcdef\n");
    }
    void cleanupTestCase() {
        for (QProcess* p : {&m_keyringDaemon, &m_bus})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(3000);
            }
    }

    // Runs first: ctest gives every test a bus address that leads nowhere.
    void withoutBusTheSealedFile() {
        QVERIFY(!SecretServiceStore::connect());
        MachineKeyProtection protection(m_data + QStringLiteral("/nobus.key"), machineId());
        const QString path = m_data + QStringLiteral("/secrets");
        SealedFileStore store(path, protection);
        FakeClock clock;
        OAuthTokens tokens({}, store, clock);
        const QByteArray refresh = "refresh-token-in-a-file-0123456789";
        tokens.keep(account(), {"access", refresh, 0});
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QVERIFY(filesHolding(m_tmp.path(), refresh).isEmpty());
        QCOMPARE(SealedFileStore(path, protection).lookup(refreshTokenKey(account())), std::optional(refresh));
        tokens.drop(account());
        QCOMPARE(store.lookup(refreshTokenKey(account())), std::nullopt);
    }

    void keyringHoldsTokenAndKey() {
        // A private session bus and a keyring daemon unlocked with a known password. The bus may
        // start a keyring of its own on the first request (D-Bus activation), so the whole test
        // runs in the keyring's home, and asks only once the daemon is ready.
        const QString home = m_tmp.filePath(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/share")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toLocal8Bit());
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForReadyRead(5000));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        m_keyringDaemon.start(
            QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        QVERIFY(m_keyringDaemon.waitForStarted(5000));
        m_keyringDaemon.write("test-keyring-password");
        m_keyringDaemon.closeWriteChannel();
        // Ready once it has made the login keyring from the password.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home + QStringLiteral("/share/keyrings/login.keyring")), 10000);
        std::unique_ptr<SecretServiceStore> keyring;
        QTRY_VERIFY_WITH_TIMEOUT((keyring = SecretServiceStore::connect()) != nullptr, 10000);
        // The daemon makes its login keyring from the password a moment after it is on the bus.
        auto takes = [&] {
            try {
                keyring->store(QStringLiteral("probe"), "x");
                keyring->remove(QStringLiteral("probe"));
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(takes(), 10000);

        // A key file from before the keyring, and a password sealed with it.
        const QString keyFile = m_data + QStringLiteral("/account.key");
        MachineKeyProtection before(keyFile, machineId());
        const QByteArray sealed = before.Protect("old password", "acct");
        QFile f(keyFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray secret = f.readAll();

        MachineKeyProtection after(keyFile, machineId());
        after.useKeyring(keyring.get());
        QCOMPARE(after.Unprotect(sealed, "acct"), std::optional<QByteArray>("old password"));
        QVERIFY2(!QFileInfo::exists(keyFile), "the key file stayed after the move");
        QCOMPARE(keyring->lookup(QLatin1String(MachineKeyProtection::kKeyringName)), std::optional(secret));

        FakeClock clock;
        OAuthTokens tokens({}, *keyring, clock);
        const QByteArray refresh = "refresh-token-in-the-keyring-42";
        tokens.keep(account(), {"access", refresh, 0});
        QCOMPARE(keyring->lookup(refreshTokenKey(account())), std::optional(refresh));
        QVERIFY(filesHolding(m_data, refresh).isEmpty());
        QVERIFY(filesHolding(m_data, secret).isEmpty());

        // A later start whose keyring does not answer, or that has no keyring at all.
        SilentKeyring silent;
        MachineKeyProtection locked(keyFile, machineId());
        locked.useKeyring(&silent);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, locked.Protect("x", "acct"));
        QCOMPARE(locked.Unprotect(sealed, "acct"), std::nullopt);
        MachineKeyProtection noKeyring(keyFile, machineId());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, noKeyring.Protect("x", "acct"));
        QVERIFY2(!QFileInfo::exists(keyFile), "a new key was made over the one in the keyring");

        // The keyring back: the old passwords open again.
        MachineKeyProtection again(keyFile, machineId());
        again.useKeyring(keyring.get());
        QCOMPARE(again.Unprotect(sealed, "acct"), std::optional<QByteArray>("old password"));
        tokens.drop(account());
        QCOMPARE(keyring->lookup(refreshTokenKey(account())), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
