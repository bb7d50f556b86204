// One set of mail logic wired to fakes: a fake clock, a fake check worker whose checks take fake
// time, a recording alert window, main window, shell, dialogs, sound player and error sink, an open
// protection gate, and real (never running) QTimers whose state the tests read.
#pragma once

#include "AlertCenter.h"
#include "CheckHandover.h"
#include "CheckScheduler.h"
#include "FakeClock.h"
#include "Fakes.h"
#include "MailFakes.h"
#include "RecordingErrors.h"

#include <QTimer>

#include <functional>

struct MailHarness : EventPump {
    AppState s;
    FakeClock clock;
    RecordingAlert alert;
    RecordingTray tray;
    FakeMailView view;
    FakeShell shell;
    FakeDialogs dialogs;
    FakeSoundPlayer player;
    QTimer provEm, provPotok, morg;
    FakeCheckRunner runner{clock};
    FakeGate gate;
    RecordingErrors errors;
    AlertCenter ac{s, alert, tray, view, shell, dialogs, player, morg, errors};
    CheckScheduler sch{s, ac, runner, clock, provEm, provPotok, &applyCheckResult, gate, *this, errors};
    // Runs on every round of event handling inside a wait: what the user does meanwhile.
    std::function<void()> meanwhile;

    MailHarness() {
        s.PapkaProg = QStringLiteral("/opt/lorvu");
        morg.setInterval(700);
    }

    // The scheduler's event handling: fake time passes for the worker, and the user acts.
    void pumpEvents(int ms) override {
        runner.advance(ms);
        if (meanwhile)
            meanwhile();
    }

    AListEm& addAccount(const QString& login, const QString& domain = QStringLiteral("example.test"),
                        const QString& url = QString()) {
        auto em = s.newAccount();
        em->Login = login;
        em->Domain = domain;
        em->UrlVhod = url;
        s.ListEm.push_back(std::move(em));
        return *s.ListEm.back();
    }

    // A letter as the worker makes it for this account.
    static AListPism letter(const AListEm& em, const QDateTime& dt, const QString& name = QStringLiteral("Anna"),
                            const QString& subject = QStringLiteral("Hello"), const QString& body = QString()) {
        AListPism p;
        p.DT = DateTimeToDays(dt);
        p.Domain = em.Domain;
        p.UrlVhod = em.UrlVhod;
        p.Login = em.Login;
        p.Name = name;
        p.Subject = subject;
        p.Body = body;
        return p;
    }

    // A finished check of this account delivered straight into the state.
    void arrived(AListEm& em, int kolEm, const QList<AListPism>& letters = {}) {
        CheckResult r;
        r.EmId = em.Id;
        r.KolEm = kolEm;
        r.Letters = letters;
        r.Completed = true;
        applyCheckResult(s, r);
    }
};
