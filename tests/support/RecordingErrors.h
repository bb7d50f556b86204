// An error sink that keeps what it is told, one line ("step: text") per report.
#pragma once

#include "ErrorSink.h"

#include <QStringList>

class RecordingErrors : public ErrorSink {
public:
    QStringList reports;
    void absorbed(const char* what, const QString& text) override {
        reports.append(QString::fromUtf8(what) + QStringLiteral(": ") + text);
    }
};
