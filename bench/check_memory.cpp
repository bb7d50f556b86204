// What the account's memory of examined letters costs over the checks of a run: the resident memory
// of `lorvu-mail-tool check --repeat N` (a child process) against a hostile IMAP server in this
// process that lists a million unseen letters and hands out the headers of only 30,000 per check,
// each with a 1000-character sender name and subject, all of one date. Every check examines 30,000
// letters it has not seen; what it keeps of them decides how the process grows. After each check
// the child's peak and current resident memory are read from /proc; at the end its peak from wait4.
// Run by hand: bench_check_memory [path/to/lorvu-mail-tool] [checks], the tool beside the benchmark
// and 4 checks by default.
#include "ImapCommands.h"
#include "LoopbackSocket.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <openssl/ssl.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr quint32 kListed = 1000000;
constexpr size_t kHandedOutPerCheck = 30000;
constexpr int kFieldLength = 1000;

QByteArray header(quint32 uid) {
    const QByteArray n = QByteArray::number(uid);
    const QByteArray name = "Sender " + n + ' ' + QByteArray(kFieldLength - 8 - n.size(), 'n');
    const QByteArray subject = "Subject " + n + ' ' + QByteArray(kFieldLength - 9 - n.size(), 's');
    return "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\nFrom: \"" + name + "\" <s@example.org>\r\nSubject: " + subject +
           "\r\nContent-Type: text/plain\r\n\r\n";
}

// One IMAP session over TLS: every command gets OK; the search lists every UID up to kListed; a
// header fetch is answered for the first kHandedOutPerCheck UIDs it asks for.
class HostileImap {
public:
    explicit HostileImap(SSL* ssl) : m_ssl(ssl) {}

    void serve() {
        send("* OK [CAPABILITY IMAP4rev1 ESEARCH] hostile\r\n");
        char buf[65536];
        QByteArray in;
        for (int got; (got = SSL_read(m_ssl, buf, sizeof buf)) > 0;) {
            in.append(buf, got);
            for (qsizetype nl; (nl = in.indexOf("\r\n")) >= 0;) {
                const QByteArray line = in.left(nl);
                in.remove(0, nl + 2);
                if (!answer(line))
                    return;
            }
        }
    }

private:
    bool send(const QByteArray& b) { return SSL_write(m_ssl, b.constData(), int(b.size())) == b.size(); }

    bool answer(const QByteArray& line) {
        const QByteArray tag = line.left(line.indexOf(' '));
        const QByteArray command = line.mid(tag.size() + 1);
        if (command.startsWith("LOGOUT")) {
            send("* BYE bye\r\n" + tag + " OK done\r\n");
            return false;
        }
        if (command.startsWith("EXAMINE"))
            return send("* OK [UIDVALIDITY 42] ok\r\n" + tag + " OK [READ-ONLY] done\r\n");
        if (command.startsWith("UID SEARCH"))
            return send("* ESEARCH (TAG \"" + tag + "\") UID ALL 1:" + QByteArray::number(kListed) + "\r\n" + tag +
                        " OK done\r\n");
        if (command.startsWith("UID FETCH ") && command.contains("HEADER.FIELDS"))
            return headers(tag, command.mid(10, command.indexOf(' ', 10) - 10));
        return send(tag + " OK done\r\n");
    }

    bool headers(const QByteArray& tag, const QByteArray& set) {
        std::vector<quint32> uids;
        if (!parseUidSet(set, uids, kListed))
            return send(tag + " BAD set\r\n");
        QByteArray out;
        for (size_t i = 0; i < uids.size() && i < kHandedOutPerCheck; ++i) {
            const QByteArray h = header(uids[i]);
            const QByteArray u = QByteArray::number(uids[i]);
            out += "* " + u + " FETCH (UID " + u + " BODY[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)] {" +
                   QByteArray::number(h.size()) + "}\r\n" + h + ")\r\n";
            if (out.size() > (1 << 20) && !send(std::exchange(out, QByteArray())))
                return false;
        }
        return send(out + tag + " OK done\r\n");
    }

    SSL* m_ssl;
};

struct Server {
    QByteArray cert, key;
    int listenFd = -1;
    quint16 port = 0;

    void run() {
        signal(SIGPIPE, SIG_IGN);
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(ctx, cert.constData());
        SSL_CTX_use_PrivateKey_file(ctx, key.constData(), SSL_FILETYPE_PEM);
        for (int c; (c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, c);
            if (SSL_accept(ssl) == 1)
                HostileImap(ssl).serve();
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ::close(c);
        }
        SSL_CTX_free(ctx);
    }
};

long procStatusKb(pid_t pid, const char* field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The test certificates and a password file in `tmp`; false when either fails.
bool prepareFiles(const QTemporaryDir& tmp, QString& certs, QString& passwordFile) {
    certs = tmp.filePath(QStringLiteral("certs"));
    const QByteArray makeCerts =
        "bash '" LORVU_SOURCE_DIR "/tests/support/make-test-certs.sh' '" + certs.toLocal8Bit() + "'";
    if (std::system(makeCerts.constData()) != 0)
        return false;
    passwordFile = tmp.filePath(QStringLiteral("password"));
    QFile pw(passwordFile);
    return pw.open(QIODevice::WriteOnly) && pw.write("secret\n") == 7;
}

// The tool run with `store` as its arguments, its standard input and output piped to us.
struct Child {
    pid_t pid = -1;
    int in = -1;         // the tool's standard input
    FILE* out = nullptr; // the tool's standard output
};

Child startTool(QList<QByteArray>& store) {
    std::vector<char*> args;
    for (QByteArray& a : store)
        args.push_back(a.data());
    args.push_back(nullptr);
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        execv(args[0], args.data());
        _exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    return {pid, toChild[1], fdopen(fromChild[0], "r")};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString tool = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/lorvu-mail-tool");
    const int checks = argc > 2 ? std::atoi(argv[2]) : 4;
    QTemporaryDir tmp(QStringLiteral("/tmp/lorvu-bench-XXXXXX"));
    QString certs, passwordFile;
    if (!prepareFiles(tmp, certs, passwordFile))
        return 1;
    qputenv("SSL_CERT_FILE", (certs + QStringLiteral("/ca.pem")).toLocal8Bit());

    Server server{(certs + QStringLiteral("/server.pem")).toLocal8Bit(),
                  (certs + QStringLiteral("/server.key")).toLocal8Bit()};
    server.listenFd = listenOnLoopback(4, server.port);
    std::thread(&Server::run, &server).detach();

    QList<QByteArray> store{tool.toLocal8Bit(), "check",
                            "--host",           "localhost",
                            "--port",           QByteArray::number(server.port),
                            "--login",          "user",
                            "--domain",         "example.test",
                            "--password-file",  passwordFile.toLocal8Bit(),
                            "--timeout",        "600",
                            "--repeat",         QByteArray::number(checks)};
    const Child child = startTool(store);
    if (child.pid < 0)
        return 1;
    std::printf("tool: %s\n%d checks of a server listing %u unseen letters, %zu headers handed out per check\n",
                qPrintable(tool), checks, kListed, kHandedOutPerCheck);
    char line[1 << 16];
    for (int n = 1; n <= checks && std::fgets(line, sizeof line, child.out); ++n) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(line)).object();
        std::printf("check %d: KolEm %d, headersFetched %d, %d letters, error %s; peak RSS %.1f MB, RSS %.1f MB\n", n,
                    o.value(QStringLiteral("KolEm")).toInt(), o.value(QStringLiteral("headersFetched")).toInt(),
                    int(o.value(QStringLiteral("letters")).toArray().size()),
                    qPrintable(o.value(QStringLiteral("error")).toString(QStringLiteral("none"))),
                    procStatusKb(child.pid, "VmHWM:") / 1024.0, procStatusKb(child.pid, "VmRSS:") / 1024.0);
        std::fflush(stdout);
        if (n < checks && ::write(child.in, "\n", 1) != 1)
            break;
    }
    ::close(child.in);
    int status = 0;
    rusage use{};
    wait4(child.pid, &status, 0, &use);
    std::printf("exit %d, peak RSS %.1f MB\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, use.ru_maxrss / 1024.0);
    return 0;
}
