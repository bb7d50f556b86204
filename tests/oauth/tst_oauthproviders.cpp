// The providers file: the shipped file as the build made it, what a provider covers, and a file
// that is wrong in any way refused with a message that names the file and the fault.
#include "OAuthProviders.h"
#include "ProviderFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Loads provider files and looks up providers by domain or host, and also checks how the file's
// path is chosen. Test content passes through write() into the temporary folder the object owns,
// then loadOAuthProviders() either returns a list for providerFor() to search or throws
// OAuthProviderError. The shipped-file test reads the build's output folder instead, so that file
// has to be built first.
class TestOAuthProviders : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

    // The counter gives each call a new name (p1.json, p2.json), so no test reads another's
    // content. The file is closed on return, which flushes it before the loader opens it.
    QString write(const QByteArray& content) {
        static int n = 0;
        const QString path = m_tmp.filePath(QStringLiteral("p%1.json").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

private Q_SLOTS:
    void readsAndLeavesOutProvidersWithoutId() {
        const auto list = loadOAuthProviders(write(kGood));
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0].name, QStringLiteral("Test"));
        QCOMPARE(list[0].mechanism, QStringLiteral("OAUTHBEARER"));
        // The trailing space in the host must not prevent a match. Comparing with &list[0]
        // requires a pointer into the list, not to a copy.
        QCOMPARE(providerFor(list, QString(), QStringLiteral("imap.example.test ")), &list[0]);
        QCOMPARE(providerFor(list, QStringLiteral("Example.TEST"), QStringLiteral("other.host")), &list[0]);
        QVERIFY(!providerFor(list, QStringLiteral("noid.test"), QString()));
        QVERIFY(!providerFor(list, QStringLiteral("mail.test"), QStringLiteral("imap.mail.test")));
    }

    // The build's own file is valid; a build without client ids offers nothing.
    void shippedFileIsValid() {
        const QString path = QStringLiteral(LORVU_BIN_DIR "/oauth-providers.json");
        QVERIFY(QFileInfo::exists(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Checked in the raw text, because the loaded list may be empty and the loop below then
        // checks nothing.
        QVERIFY(text.contains("https://mail.google.com/"));
        QVERIFY(text.contains("IMAP.AccessAsUser.All offline_access"));
        const auto list = loadOAuthProviders(path);
        for (const OAuthProvider& p : list)
            QVERIFY(!p.clientId.isEmpty());
    }

    void environmentOverridesTheShippedFile() {
        qputenv("LORVU_OAUTH_PROVIDERS", "/tmp/mine.json");
        QCOMPARE(oauthProvidersPath(QStringLiteral("/usr/share/lorvu-mail")), QStringLiteral("/tmp/mine.json"));
        qunsetenv("LORVU_OAUTH_PROVIDERS");
        QCOMPARE(oauthProvidersPath(QStringLiteral("/usr/share/lorvu-mail")),
                 QStringLiteral("/usr/share/lorvu-mail/oauth-providers.json"));
    }

    // The columns must exist before the helper adds its rows.
    void badFileRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        addBadProviderFiles();
    }
    void badFileRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = write(content);
        try {
            loadOAuthProviders(path);
            QFAIL("the file was taken");
        } catch (const OAuthProviderError& e) {
            const QString what = QString::fromStdString(e.what());
            QVERIFY2(what.startsWith(path) && what.contains(message), qPrintable(what));
        }
    }

    void missingFileRefused() {
        // write() only makes names like p1.json, so "none" never exists.
        QVERIFY_THROWS_EXCEPTION(OAuthProviderError, loadOAuthProviders(m_tmp.filePath(QStringLiteral("none"))));
    }
};

QTEST_GUILESS_MAIN(TestOAuthProviders)
#include "tst_oauthproviders.moc"
