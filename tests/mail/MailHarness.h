// One set of mail logic wired to fakes: a fake clock, a fake check worker whose checks take fake
// time, a recording alert window, main window, shell, dialogs and sound player, and real (never
// running) QTimers whose state the tests read.
#pragma once

#include "AlertCenter.h"
#include "CheckScheduler.h"
#include "Fakes.h"
#include "MailFakes.h"

#include <QTimer>

#include <functional>

// The hand-over as the worker's side performs it: by account Id, letters to ListPism and then to
// ListNovPism, the busy flag cleared.
inline void peredatVSostoyanie(AppState& s, const CheckResult& r) {
    if (AListEm* em = s.NaitiEm(r.EmId)) {
        em->KolEm = r.KolEm;
        em->ProvEm = r.ProvEm;
    }
    for (const AListPism& p : r.Pisma) {
        s.ListPism.push_back(std::make_unique<AListPism>(p));
        s.ListNovPism.push_back(s.ListPism.back().get());
    }
    s.PotokIdet = false;
}

struct MailHarness {
    AppState s;
    FakeClock clock;
    FakeAlertWindow alert;
    FakeMailView view;
    FakeShell shell;
    FakeDialogs dialogs;
    FakeSoundPlayer player;
    QTimer provEm, provPotok, morg;
    FakeCheckRunner runner{clock};
    AlertCenter ac{s, alert, view, shell, dialogs, player, morg};
    CheckScheduler sch{s, ac, runner, clock, provEm, provPotok, &peredatVSostoyanie};
    // Runs on every round of event handling inside a wait: what the user does meanwhile.
    std::function<void()> meanwhile;

    MailHarness() {
        s.PapkaProg = QStringLiteral("/opt/lorvu");
        morg.setInterval(700);
        sch.ObrabSoob = [this](int ms) {
            runner.advance(ms);
            if (meanwhile)
                meanwhile();
        };
        sch.Spat = [this](int ms) { clock.advanceMs(ms); };
    }

    AListEm& dobavEm(const QString& login, const QString& domain = QStringLiteral("example.test"),
                     const QString& url = QString()) {
        auto em = s.NovEm();
        em->Login = login;
        em->Domain = domain;
        em->UrlVhod = url;
        s.ListEm.push_back(std::move(em));
        return *s.ListEm.back();
    }

    // A letter as the worker makes it for this account.
    static AListPism pismo(const AListEm& em, const QDateTime& dt, const QString& name = QStringLiteral("Anna"),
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
    void prishlo(AListEm& em, int kolEm, const QList<AListPism>& pisma = {}) {
        CheckResult r;
        r.EmId = em.Id;
        r.KolEm = kolEm;
        r.Pisma = pisma;
        peredatVSostoyanie(s, r);
    }
};
