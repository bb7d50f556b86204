// How long the window takes from its creation to the end of its first paint when the time servers
// do not answer: both servers are a local UDP port that stays silent, so the real SNTP client runs
// into its 2000 + 1000 ms of time-outs. A normal start does not wait for them; a switched-off start
// with a password set needs the network date and waits. Run with QT_QPA_PLATFORM=offscreen.
#include "DataFile.h"
#include "FakeMachineFacts.h"
#include "MachineKeyProtection.h"
#include "NetworkDate.h"
#include "PassDialog.h"
#include "SilentSound.h"
#include "StartPassword.h"
#include "TAAForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct NoDialogs : UserDialogs {
    void SoobVnimanie(const QString&, bool) override {}
    bool ZaprosDaNet(const QString&, bool) override { return true; }
    SaveAnswer askSaveChanges(const SaveQuestion&) override { return SaveAnswer::Discard; }
    void StandZvuk() override {}
};

// A UDP port on 127.0.0.1 that receives and never answers.
int silentPort(int& fd) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void answerPasswordDialog() {
    QTimer::singleShot(20, [] {
        auto* d = qobject_cast<PassDialog*>(QApplication::activeModalWidget());
        if (!d)
            return answerPasswordDialog();
        d->field()->setText(QStringLiteral("secret"));
        d->accept();
    });
}

double firstPaintMs(bool switchedOff, quint16 port) {
    QTemporaryDir dir;
    NoDialogs dialogs;
    SilentSound sound;
    FakeMachineFacts facts;
    facts.storage = "ZYXWVUTS";
    MachineKeyProtection protection(dir.filePath(QStringLiteral("k")), dir.filePath(QStringLiteral("id")));
    AppState s;
    s.TekKompId = QStringLiteral("BYZWXUVST");
    s.Nastr.PassZapusk = PassHashText(QStringLiteral("secret"), QByteArray(16, 'b'), 1000);
    s.Nastr.OtklSystBezop = switchedOff;
    ZapisDannyh(s, dataFilePath(dir.path()), protection);

    FormServices services;
    services.dialogs = &dialogs;
    services.sound = &sound;
    services.protection = &protection;
    services.papkaProg = dir.path();
    services.quit = [] {};
    services.facts = &facts;
    services.networkDate = [port] {
        TimeServers servers;
        servers.first = servers.fallback = QStringLiteral("127.0.0.1");
        servers.port = port;
        return PoluchDataSeti(servers);
    };
    QElapsedTimer t;
    t.start();
    TAAForm1 form(services);
    QSignalSpy done(&form, &TAAForm1::firstPaint);
    if (switchedOff)
        answerPasswordDialog();
    form.show();
    done.wait(20000);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int fd = -1;
    const quint16 port = quint16(silentPort(fd));
    for (int i = 0; i < 3; ++i) {
        std::printf("normal start, silent time servers:        %8.1f ms to the end of the first paint\n",
                    firstPaintMs(false, port));
        std::printf("switched-off start, silent time servers:  %8.1f ms (waits for the network date)\n",
                    firstPaintMs(true, port));
    }
    ::close(fd);
    return 0;
}
