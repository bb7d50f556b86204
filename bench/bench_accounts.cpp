// How the account editor and the directory parser scale: parsing a large directory, checking a
// new account against many, and sorting many accounts by a text and by the port column.
#include "AccountEditor.h"
#include "AccountInputCheck.h"
#include "AccountList.h"
#include "ImapDirectory.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
// Answers at once, so no dialog can hold up a timed run.
struct NoDialogs : UserDialogs {
    void SoobVnimanie(const QString&, bool) override {}
    bool ZaprosDaNet(const QString&, bool) override { return true; }
    SaveAnswer askSaveChanges(const SaveQuestion&) override { return SaveAnswer::Discard; }
    void StandZvuk() override {}
};
struct NoShell : Shell {
    bool open(const QString&) override { return true; }
};

// The result is the mean of reps runs: total nanoseconds / 1e6 / reps. There is no warm-up, so the
// first run counts too.
template <class F> void measure(const char* what, int reps, F&& f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < reps; ++i)
        f();
    std::printf("%-48s %10.3f ms\n", what, double(t.nsecsElapsed()) / 1e6 / reps);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString text;
    // The longest host, "imap.domain99999.test", has 21 characters, so padding to 29 and 40 keeps
    // the columns aligned on every line.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("domain%1.test").arg(i).leftJustified(29) +
                QStringLiteral("imap.domain%1.test").arg(i).leftJustified(40) + QStringLiteral("993\r\n");
    size_t n = 0;
    measure("parse a 100000-line directory", 5, [&] { n = parseDirectory(text).size(); });

    AppState st;
    NoDialogs dialogs;
    NoShell shell;
    AccountEditor ed(st, dialogs, shell);
    for (int i = 0; i < 10000; ++i) {
        auto em = st.newAccount();
        // 7919 shares no factor with 10000, so all logins differ and arrive out of order, while
        // ports repeat within 100 to 999. For example, i = 1 gives login 7919 and port 131.
        ZapisEm({QStringLiteral("почта%1.test").arg(i % 97),
                 {},
                 QStringLiteral("логин%1").arg((i * 7919) % 10000),
                 QStringLiteral("pw"),
                 QStringLiteral("imap"),
                 100 + (i * 31) % 900},
                *em);
        st.ListEm.push_back(std::move(em));
    }
    // This domain and login match none of the generated accounts.
    const AccountFields f{QStringLiteral("new.test"), {}, QStringLiteral("новый"), QStringLiteral("pw"),
                          QStringLiteral("imap"),     993};
    measure("ProvVvodEm against 10000 accounts", 20, [&] { ProvVvodEm(f, -1, st.ListEm, st.YazikStroki); });
    measure("sort 10000 accounts by login", 5, [&] { ed.sortBy(EmColLogin); });
    measure("sort 10000 accounts by port", 5, [&] { ed.sortBy(EmColPort); });
    // The last parse's entry count decides the exit code, so a wrong result doesn't pass as a fast
    // one.
    return n == 100000 ? 0 : 1;
}
