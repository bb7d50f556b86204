// The pop-up alert window as the mail and reminder logic see it: a stack of HTML messages shown
// one at a time. The window supplies the widget; tests use a recording fake.
#pragma once

#include <QString>

class AlertView {
public:
    virtual ~AlertView() = default;
    virtual void addMessage(const QString& html) = 0;
    virtual void clearMessages() = 0;
    virtual int count() const = 0;
    virtual int currentIndex() const = 0; // -1 when empty
    virtual void setCurrentIndex(int index) = 0;
    virtual void showAlert() = 0; // the messages stay when hidden
    virtual void hideAlert() = 0;
    virtual bool isAlertVisible() const = 0;
};
