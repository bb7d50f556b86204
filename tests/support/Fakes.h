// Recording fakes of the user-facing interfaces, shared by the tests.
#pragma once

#include "Shell.h"
#include "UserDialogs.h"

#include <QStringList>

class FakeDialogs : public UserDialogs {
public:
    struct Box {
        QString text;
        bool warning;
        bool question;
    };
    QList<Box> boxes;
    int beeps = 0;
    bool answer = true;  // what ZaprosDaNet answers

    void SoobVnimanie(const QString& text, bool warning) override { boxes.append({text, warning, false}); }
    bool ZaprosDaNet(const QString& text, bool warning) override {
        boxes.append({text, warning, true});
        return answer;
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
