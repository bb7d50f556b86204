// The seam between check scheduling and the check worker. The scheduler starts one check at a
// time for a copy of an account and receives its result on the main thread when the check ends,
// completed or failed. The real runner is the TThread_Conect worker; tests use a fake.
#pragma once

#include "State.h"

#include <QList>
#include <QString>

#include <functional>

struct CheckResult {
    quint64 EmId = 0;                                  // AListEm::Id of the account the check was started for
    qint32 KolEm = 0;                                  // unseen letters the server delivered
    double ProvEm = 0;                                 // the raised last-check mark
    QList<AListPism> Letters;                          // new letters, in the order found
    bool Completed = false;                            // false when the check ended on an error
    QString Error;                                     // empty when completed
    CheckFailureKind Failure = CheckFailureKind::None; // why it ended on an error; None when completed
    // What the account's checks remember after this one (AListEm::Examined); null forgets.
    std::shared_ptr<const ExaminedLetters> Examined;
};

class CheckRunner {
public:
    using Done = std::function<void(const CheckResult&)>;
    virtual ~CheckRunner() = default;
    // Starts a check of this copy of the account. onDone runs on the main thread when it ends.
    virtual void start(const AListEm& account, bool otobrTextEm, Done onDone) = 0;
    // Ends a running check within about a second (its connection is closed) and waits for it;
    // its result has been delivered through onDone when this returns. Does nothing when idle.
    virtual void stop() = 0;
    virtual bool running() const = 0;
};
