// One start of the real window on a computer whose identifier is "BYZWXUVST", with a data file
// bound to a chosen computer: shared by the start-up password and the computer binding tests.
#pragma once

#include "DataFile.h"
#include "FakeMachineFacts.h"
#include "StartPassword.h"
#include "WindowRig.h"

#include <QtTest>

struct ProtectedStart : WindowRig {
    FakeMachineFacts facts;
    qint32 networkDay = 0;

    ProtectedStart() {
        facts.storage = "ZYXWVUTS";
        services.facts = &facts;
        services.networkDate = [this] { return networkDay; };
    }
    static QString thisComputer() { return QStringLiteral("BYZWXUVST"); }
    bool showAndWait() { return WindowRig::showAndWait(10000); }
    // A data file with one account and one reminder, bound to `kompId`.
    void saveDataFile(const QString& kompId, const std::function<void(TNastr&)>& set) {
        QVERIFY(WindowRig::saveDataFile([&](AppState& s) {
            auto em = s.newAccount();
            em->Domain = QStringLiteral("example.test");
            em->Login = QStringLiteral("user");
            em->Parol = QStringLiteral("mail-secret");
            s.ListEm.push_back(std::move(em));
            auto sob = std::make_unique<AListSob>();
            sob->Name = QStringLiteral("dentist");
            sob->Date = 46100;
            s.ListSob.push_back(std::move(sob));
            s.TekKompId = kompId;
            set(s.Nastr);
        }));
    }
};

// A start-up password hash that is quick to check.
inline QString quickHash(const QString& pass) {
    return PassHashText(pass, QByteArray(16, 'k'), 1000);
}
