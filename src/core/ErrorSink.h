// Where the logic libraries report a failure they absorb: a step that failed while the program
// goes on without it (a stop of a check, a composition of the alert, a language applied half-way).
// Each such failure is reported once, naming the step; the window's form (ErrorReport) writes it to
// standard error, so it is not lost. Failures the program expects (a server that does not answer,
// a probe this system lacks) are part of a result and are not reported here.
#pragma once

#include <QString>

class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    // The step `what` failed with `text`; the program goes on without it.
    virtual void absorbed(const char* what, const QString& text) = 0;
    // The same for the exception being handled (call inside a catch block).
    void absorbedCurrent(const char* what);
};

// The text of the exception being handled (call inside a catch block).
QString currentExceptionText();
