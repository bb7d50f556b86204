// A recorded IMAP exchange played back as the server. A transcript file holds one line per line
// on the wire: "C: " for what the client must send, "S: " for what the server answers (line ends
// are CR LF on the wire; literal counts in the file include them). What the client sends must be
// the recorded bytes exactly; the server's lines are handed out only once everything recorded
// before them has been sent. A mismatch ends the session with an error the test can read.
#pragma once

#include "ImapTransport.h"

#include <QFile>
#include <QStringList>

class TranscriptTransport : public ImapTransport {
public:
    explicit TranscriptTransport(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing transcript %s", qPrintable(path));
        for (QByteArray line : f.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (line == "C:" || line == "S:" || line.startsWith("C: ") || line.startsWith("S: "))
                m_steps.push_back({line[0] == 'C', line.mid(3) + "\r\n"});
            else if (!line.isEmpty())
                qFatal("transcript %s: a line without C: or S:", qPrintable(path));
        }
    }

    QString mismatch; // the first difference from the recording, if any
    bool finished() const { return m_next == m_steps.size() && m_sent.isEmpty(); }

    void write(const QByteArray& data) override {
        m_sent += data;
        while (!m_sent.isEmpty()) {
            if (m_next == m_steps.size() || !m_steps[m_next].client)
                return fail("the client sent what was not recorded: " + m_sent);
            const QByteArray& want = m_steps[m_next].bytes;
            const qsizetype n = qMin(want.size(), m_sent.size());
            if (m_sent.left(n) != want.left(n))
                return fail("the client sent " + m_sent + " where the recording has " + want);
            if (n < want.size())
                return; // the rest of the recorded line comes with a later write
            m_sent.remove(0, n);
            ++m_next;
        }
    }

    QByteArray read() override {
        QByteArray out;
        while (m_sent.isEmpty() && m_next < m_steps.size() && !m_steps[m_next].client)
            out += m_steps[m_next++].bytes;
        if (out.isEmpty())
            fail(m_next == m_steps.size() ? QByteArray("the recording ends here")
                                          : "the client waits for an answer before sending " + m_steps[m_next].bytes);
        return out;
    }

    // The server is quiet while the recording waits for the client; at its end the read that follows
    // reports the end.
    bool waitReadable(int /*timeoutMs*/) override {
        return !(m_sent.isEmpty() && m_next < m_steps.size() && m_steps[m_next].client);
    }

private:
    struct Step {
        bool client;
        QByteArray bytes;
    };
    void fail(const QByteArray& what) {
        if (mismatch.isEmpty())
            mismatch = QString::fromUtf8(what);
        throw ImapError{QString::fromUtf8(what)};
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    QByteArray m_sent;
};
