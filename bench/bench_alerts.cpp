// What the new-mail alert costs as the run goes on: ListPism only grows, and every composition
// that adds messages sorts all of it by date before it adds them. Measured: one composition with
// ten new letters on top of n earlier ones, the message text of a letter, and one blink tick.
#include "AlertCenter.h"
#include "Clock.h"
#include "ErrorSink.h"
#include "Shell.h"
#include "SoundPlayer.h"
#include "UserDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {
struct Quiet : AlertView, TrayView, MailWindowView, Shell, UserDialogs, SoundPlayer, ErrorSink {
    int n = 0, cur = -1, pic = 0;
    QString tip;
    void addMessage(const QString&) override { ++n; }
    void clearMessages() override { n = 0; }
    int count() const override { return n; }
    int currentIndex() const override { return cur; }
    void setCurrentIndex(int i) override { cur = i; }
    void showAlert() override {}
    void hideAlert() override {}
    bool isAlertVisible() const override { return true; }
    void setPicture(int i) override { pic = i; }
    int picture() const override { return pic; }
    void setHint(const QString& h) override { tip = h; }
    QString hint() const override { return tip; }
    void setTrayVisible(bool) override {}
    bool isTrayVisible() const override { return true; }
    bool hiddenInTray() const override { return true; }
    void flashTaskbar() override {}
    void setLettersRowCount(int) override {}
    void setUnreadCount(int) override {}
    void setCheckFailures(const QStringList&) override {}
    bool open(const QString&) override { return true; }
    void SoobVnimanie(const QString&, bool) override {}
    bool ZaprosDaNet(const QString&, bool) override { return true; }
    SaveAnswer askSaveChanges(const SaveQuestion&) override { return SaveAnswer::Discard; }
    void StandZvuk() override {}
    void playFile(const QString&) override {}
    // A failed composition would make the figures meaningless: say so.
    void absorbed(const char* what, const QString& text) override {
        std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(text));
    }
};

AListPism* letter(AppState& s, int i) {
    auto p = std::make_unique<AListPism>();
    // Arrival order is not date order: dates are scattered over a month.
    p->DT = DateTimeToDays(QDateTime(QDate(2026, 12, 1), QTime(0, 0))) + double((i * 7919) % 43200) / 1440.0;
    p->Login = QStringLiteral("ivan");
    p->Domain = QStringLiteral("example.test");
    p->Name = QStringLiteral("Отправитель %1 <&>").arg(i);
    p->Subject = QStringLiteral("Тема письма номер %1").arg(i);
    p->Body = QString(200, QLatin1Char('x'));
    s.ListPism.push_back(std::move(p));
    return s.ListPism.back().get();
}

template <class F> void measure(const char* what, int n, int reps, F&& f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < reps; ++i)
        f();
    std::printf("%-44s %7d letters %10.4f ms\n", what, n, double(t.nsecsElapsed()) / 1e6 / reps);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int n : {100, 1000, 10000, 100000}) {
        AppState s;
        Quiet q;
        QTimer morg;
        AlertCenter ac(s, q, q, q, q, q, q, morg, q);
        auto em = s.newAccount();
        s.ListEm.push_back(std::move(em));
        for (int i = 0; i < n; ++i)
            letter(s, i);
        int next = n;
        const int reps = n >= 100000 ? 5 : 50;
        measure("composition, 10 new letters", n, reps, [&] {
            for (int k = 0; k < 10; ++k)
                s.ListNovPism.push_back(letter(s, next++));
            s.ListEm[0]->KolEm = int(s.ListPism.size());
            ac.PokazNovPism();
        });
        measure("message text of one letter", n, 1000, [&] { (void)ac.letterMessage(*s.ListPism[0]); });
        measure("blink tick", n, 10000, [&] { ac.Timer_MorgIconTimer(); });
        std::printf("  alert messages kept: %d, ListVidSoob entries: %zu (%zu bytes)\n", q.n, s.ListVidSoob.size(),
                    s.ListVidSoob.size() * sizeof(AVidSoob));
    }
    return 0;
}
