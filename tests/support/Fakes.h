// Recording fakes of the user-facing interfaces, shared by the tests.
#pragma once

#include "AlertView.h"
#include "DataProtection.h"
#include "Shell.h"
#include "TrayView.h"
#include "UserDialogs.h"

#include <QStringList>

#include <functional>

class FakeDialogs : public UserDialogs {
public:
    // Messages and yes/no questions go into one list, so a test sees the order in which they came;
    // `question` is true only for those from ZaprosDaNet.
    struct Box {
        QString text;
        bool warning;
        bool question;
    };
    QList<Box> boxes;
    int beeps = 0;
    bool answer = true; // what ZaprosDaNet answers
    // What askSaveChanges answers, the questions it was asked, and what happens while one is open.
    SaveAnswer saveAnswer = SaveAnswer::Stay;
    QList<SaveQuestion> saveQuestions;
    std::function<void()> whileAsking;

    void SoobVnimanie(const QString& text, bool warning) override { boxes.append({text, warning, false}); }
    bool ZaprosDaNet(const QString& text, bool warning) override {
        boxes.append({text, warning, true});
        return answer;
    }
    SaveAnswer askSaveChanges(const SaveQuestion& question) override {
        // The question is recorded before `whileAsking` runs, and the answer is read after it. The
        // callback can therefore look at the open question and still change `saveAnswer` for this
        // very call.
        saveQuestions.append(question);
        if (whileAsking)
            whileAsking();
        return saveAnswer;
    }
    void StandZvuk() override { ++beeps; }
};

class FakeShell : public Shell {
public:
    QStringList opened;
    bool open(const QString& urlOrPath) override {
        opened.append(urlOrPath);
        return true;
    }
};

class FakeAlert : public AlertView {
public:
    QStringList messages;
    // -1 means that no message is chosen. Adding a message leaves this as it is, so after the
    // first addMessage it is still -1 until setCurrentIndex is called.
    int current = -1;
    bool visible = false;
    void addMessage(const QString& html) override { messages.append(html); }
    void clearMessages() override {
        messages.clear();
        current = -1;
    }
    int count() const override { return int(messages.size()); }
    int currentIndex() const override { return current; }
    // An index outside the list is ignored and the old choice stays: with two messages 0 and 1 are
    // taken, while 2 and -1 change nothing. Going back to -1 takes clearMessages.
    void setCurrentIndex(int index) override {
        if (index >= 0 && index < messages.size())
            current = index;
    }
    void showAlert() override { visible = true; }
    void hideAlert() override { visible = false; }
    bool isAlertVisible() const override { return visible; }
};

class FakeTray : public TrayView {
public:
    int pic = 0;
    QString tip;
    bool visible = false;
    void setPicture(int index) override { pic = index; }
    int picture() const override { return pic; }
    void setHint(const QString& hint) override { tip = hint; }
    QString hint() const override { return tip; }
    void setTrayVisible(bool v) override { visible = v; }
    bool isTrayVisible() const override { return visible; }
};

// Account passwords stored without sealing: the plain bytes after `prefix` filler bytes (100 make
// the stored text as long as a real sealed one).
class PlainProtection : public DataProtection {
public:
    explicit PlainProtection(int prefix = 0) : m_prefix(prefix) {}
    QByteArray Protect(const QByteArray& plain, const QByteArray&) override {
        return QByteArray(m_prefix, 'x') + plain;
    }
    // Undoes Protect by dropping the filler, so both calls need the same prefix length: with 3,
    // "ab" is stored as "xxxab" and comes back as "ab". The filler is not compared, and input
    // shorter than it gives an empty array, not nullopt.
    std::optional<QByteArray> Unprotect(const QByteArray& sealed, const QByteArray&) override {
        return sealed.mid(m_prefix);
    }

private:
    int m_prefix;
};
