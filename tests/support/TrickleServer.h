// A TLS server on loopback that answers every connection with its text at once and then trickles
// filler bytes, one at a time with a pause after each, until it gives up: the slow server whose
// every wait is short, so that only a deadline for the whole check can end the check early. It
// never reads: the text holds the answers to the commands the client will send.
#pragma once

#include <QByteArray>
#include <QString>

#include <thread>

class TrickleServer {
public:
    // certFile and keyFile: PEM files of the certificate the server shows; giveUpMs: the server
    // closes the connection that long after the handshake, so that a client without a deadline
    // still ends in a test.
    TrickleServer(const QString& certFile, const QString& keyFile, QByteArray text, int pauseMs, int giveUpMs);
    ~TrickleServer();
    TrickleServer(const TrickleServer&) = delete;
    TrickleServer& operator=(const TrickleServer&) = delete;

    quint16 port() const { return m_port; }

private:
    void serve();
    void trickle(int client);
    bool pause(int ms) const; // false when the server is being stopped

    QByteArray m_cert, m_key, m_text;
    int m_pauseMs, m_giveUpMs;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
};
