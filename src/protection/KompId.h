// The computer identifier: one to nine capital letters that stand for the computer the program
// runs on. Sources are tried in a fixed order (storage serial "B", the disk probe's serials "C" to
// "J", the ATA identify serial "K", processor and adapter together "O", processor "P", adapter "M",
// BIOS date with processor "S"); each value is reduced to at most eight letters by NormIdPart and
// tagged, and the first candidate of nine characters is the identifier. An error in any source
// only empties that source.
#pragma once

#include "MachineFacts.h"

#include <QList>
#include <QString>

#include <functional>

// The length of a complete identifier: the tag and eight letters. The first candidate this long
// ends the search.
inline constexpr int kFullKompId = 9;

// The disk probe's step: given the candidate so far, the candidate after trying each probe method.
using ProbeSerialsStep = std::function<QString(const QString& candidate)>;

// Upper case, without blanks and control characters at the ends, only A-Z and 0-9 kept, digits
// replaced by letters, at most the last eight characters.
QString NormIdPart(const QString& text);

// The identifier of this computer. Without a probe step the "C" to "J" step gives nothing.
QString GetKompId(MachineFacts& facts, const ProbeSerialsStep& probeStep = {});

// One source as the maintenance tool shows it: what the machine gave and the candidate it makes.
struct KompIdSource {
    QString tag;       // "B", "K", "P", "M", "O", "S"
    QString name;      // plain English name of the source
    QString disk;      // the whole disk that "B" and "K" read; empty for the other sources
    QString raw;       // what the machine reported (followed by the error when the source failed)
    QString candidate; // the tag and the normalised value; empty when the source failed or does not apply
};

// Every source of GetKompId in its order, whether or not the search would reach it. The disk
// probe's lines are not among them; they come from the probe itself.
QList<KompIdSource> KompIdSources(MachineFacts& facts);
