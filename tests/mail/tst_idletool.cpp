// "lorvu-mail-tool idle" end to end against Dovecot through a relay: one JSON line per event as it
// happens (connected, event for a delivered letter, lost when the relay closes the link, reconnected
// a moment later), each with the bytes sent and received on its connection, and exit 0 at the end
// of --for.
#include "DovecotServer.h"
#include "LoopbackProxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestIdleTool : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-idletool-XXXXXX")};

    // The lines printed so far, each parsed; a line that is not a JSON object fails the test.
    QList<QJsonObject> m_lines;
    QByteArray m_pending;
    bool read(QProcess& p) {
        m_pending += p.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (!doc.isObject()) {
                qWarning("not a JSON object: %s", line.constData());
                return false;
            }
            m_lines.append(doc.object());
        }
        return true;
    }
    int count(const QString& event) const {
        return int(std::count_if(m_lines.begin(), m_lines.end(),
                                 [&](const QJsonObject& o) { return o.value("event").toString() == event; }));
    }
    QJsonObject last(const QString& event) const {
        for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
            if (it->value("event").toString() == event)
                return *it;
        return {};
    }

private Q_SLOTS:
    void eventsAsJsonLines() {
        DovecotServer server(m_tmp.path() + QStringLiteral("/dovecot"));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        qputenv("SSL_CERT_FILE", server.caFile().toLocal8Bit());
        LoopbackProxy relay(server.port());
        const QString pw = m_tmp.filePath(QStringLiteral("pw"));
        QFile f(pw);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("secret\n");
        f.close();

        QProcess p;
        p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"),
                {"idle", "--host", "localhost", "--port", QString::number(relay.port()), "--login", "user", "--domain",
                 "example.test", "--password-file", pw, "--for", "15"});
        QTRY_VERIFY_WITH_TIMEOUT(read(p) && count("connected") == 1, 10000);
        QVERIFY(last("connected").value("bytesSent").toInteger() > 0);

        QVERIFY(
            server.deliver(QStringLiteral("user@example.test"), "From: a@example.org\r\nSubject: Hi\r\n\r\nHello\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(read(p) && count("event") >= 1, 5000);
        QVERIFY(last("event").value("bytesReceived").toInteger() >
                last("connected").value("bytesReceived").toInteger());

        relay.closeLinks();
        QTRY_VERIFY_WITH_TIMEOUT(read(p) && count("lost") == 1, 5000);
        QVERIFY(!last("lost").value("detail").toString().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(read(p) && count("reconnected") == 1, 10000);
        QVERIFY(last("reconnected").value("bytesSent").toInteger() > 0);

        QVERIFY(p.waitForFinished(20000));
        QVERIFY(read(p));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(count("connected"), 1);
        for (const QJsonObject& o : std::as_const(m_lines))
            QVERIFY(o.contains("at") && o.contains("bytesSent") && o.contains("bytesReceived"));
    }
};

QTEST_GUILESS_MAIN(TestIdleTool)
#include "tst_idletool.moc"
