// The computer identifier's disk-probe step: the serial of the first physical drive as each of the
// disk probe's eight methods reports it, tagged "C" (gimAuto) to "J" (gimWMI); and, for the
// maintenance tool, what every method found or the error it raised.
#pragma once

#include "DiskDevices.h"
#include "KompId.h"
#include "LocalDisks.h"

#include <QList>
#include <QString>

#include <functional>

// The identifier's probe step (tags C to J): returns the new candidate. A method whose probe fails is
// skipped and leaves the candidate as it was; the first candidate of nine characters ends the step.
QString ProbeSerialsCandidate(DiskDevices& devices, const QString& candidate,
                              const std::function<QString(const QString&)>& normIdPart);

// For `lorvu-mail-tool kompid --sources`: each of the eight methods with the serial found or the error raised.
struct ProbeMethodResult {
    QString method; // "gimAuto" ... "gimWMI"
    QString serial;
    QString error;
};
QList<ProbeMethodResult> ProbeEachMethod(DiskDevices& devices);

// The identifier's probe step on this computer's disks as `disks` reads them, with NormIdPart: what
// the program and the maintenance tool both run.
ProbeSerialsStep LocalProbeStep(const LocalDisks& disks);
