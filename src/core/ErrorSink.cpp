// The text of a caught exception, for every report of a failure; see ErrorSink.h.
#include "ErrorSink.h"

#include "DataFile.h"

#include <exception>

void ErrorSink::absorbedCurrent(const char* what) {
    absorbed(what, currentExceptionText());
}

QString currentExceptionText() {
    try {
        throw;
    } catch (const DataFileError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Only the kind of the failure is unknown here; the caller still reports the step.
        return QStringLiteral("unknown error");
    }
}
