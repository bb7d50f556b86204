// The identifier's combination and its normalisation; the sources are in KompIdSources.
//
// The digit substitution of NormIdPart is ours and fixed: a digit d at position p (from 0, in the
// text left after the filtering) becomes the letter number (7d + 11·min(p, 9) + 3) mod 26, so it
// depends on the position for the first nine characters and on the digit alone after them.
#include "KompId.h"

#include "KompIdSources.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int kValueLength = kFullKompId - 1;
// Characters from this position on are substituted by their digit alone.
constexpr qsizetype kPositionalDigits = 9;
// Each of the processor and adapter values gives this many letters to the "O" candidate.
constexpr int kHalfValue = 4;

QChar digitLetter(int digit, qsizetype position) {
    const int column = int(std::min(position, kPositionalDigits));
    return QChar(u'A' + (7 * digit + 11 * column + 3) % 26);
}

// The "O" candidate from the processor and adapter values, already normalised: the first four
// letters of each when both have more than four; empty otherwise.
QString processorAndAdapter(const QString& processor, const QString& adapter) {
    if (processor.size() <= kHalfValue || adapter.size() <= kHalfValue)
        return {};
    return QLatin1Char('O') + processor.left(kHalfValue) + adapter.left(kHalfValue);
}

QString text(const QString& s) {
    return s;
}
QString text(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

QString errorText(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QStringLiteral("error: ") + QString::fromUtf8(x.what());
    } catch (...) {
        // Only the kind of the failure is unknown; the listing still shows that the source failed.
        return QStringLiteral("error");
    }
}

} // namespace

QString NormIdPart(const QString& text) {
    QString s;
    s.reserve(text.size());
    // Only Latin letters survive the filter, so the upper-casing is the locale-free ASCII one.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            s += QChar(u - u'a' + u'A');
        else if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            s += c;
    }
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i].isDigit())
            s[i] = digitLetter(s[i].unicode() - u'0', i);
    return s.size() > kValueLength ? s.right(kValueLength) : s;
}

QString GetKompId(MachineFacts& facts, const ProbeSerialsStep& probeStep) {
    QString candidate;
    // Runs one step; an error leaves the candidate as it was. True when the search is over.
    auto step = [&candidate](auto&& body) {
        try {
            body();
        } catch (...) {
            // Expected: a source this system lacks (no such disk, no probe method) fails; it counts as
            // having given nothing, and the candidate stays.
        }
        return candidate.size() == kFullKompId;
    };
    auto guardedText = [](auto&& source) {
        try {
            return NormIdPart(source());
        } catch (...) {
            // Expected as for a step: a source this system lacks gives nothing.
            return QString();
        }
    };

    if (step([&] { candidate = QLatin1Char('B') + NormIdPart(StorageSerialValue(facts.storageSerial())); }))
        return candidate;
    if (probeStep && step([&] { candidate = probeStep(candidate); }))
        return candidate;
    if (step([&] { candidate = QLatin1Char('K') + NormIdPart(SmartSerialValue(facts.ataIdentify())); }))
        return candidate;
    const QString p = guardedText([&] { return GetCpuText(facts); });
    const QString a = guardedText([&] { return GetMacText(facts); });
    if (const QString o = processorAndAdapter(p, a); !o.isEmpty())
        return o;
    if (step([&] { candidate = QLatin1Char('P') + p; }))
        return candidate;
    if (step([&] { candidate = QLatin1Char('M') + a; }))
        return candidate;
    step([&] { candidate = QLatin1Char('S') + NormIdPart(GetBiosText(facts)); });
    return candidate;
}

QList<KompIdSource> KompIdSources(MachineFacts& facts) {
    // `raw` gives what the machine reported, `value` the text that NormIdPart reduces.
    auto source = [](const char* tag, const char* name, auto&& raw, auto&& value) {
        KompIdSource s{QLatin1String(tag), QLatin1String(name), {}, {}, {}};
        try {
            const auto reported = raw();
            s.raw = text(reported);
            s.candidate = s.tag + NormIdPart(value(reported));
        } catch (...) {
            // Expected (a source this system lacks): the listing shows the failure beside the source.
            s.raw += QStringLiteral(" (") + errorText(std::current_exception()) + QLatin1Char(')');
        }
        return s;
    };
    auto same = [](const QString& v) { return v; };
    KompIdSource b = source(
        "B", "storage serial", [&] { return facts.storageSerial(); }, StorageSerialValue);
    KompIdSource k = source(
        "K", "ATA identify serial", [&] { return SmartSerialValue(facts.ataIdentify()); }, same);
    b.disk = k.disk = facts.diskName();
    const KompIdSource p = source(
        "P", "processor", [&] { return GetCpuText(facts); }, same);
    const KompIdSource m = source(
        "M", "network adapter", [&] { return GetMacText(facts); }, same);
    const QString pv = p.candidate.mid(1), mv = m.candidate.mid(1);
    const KompIdSource o{QStringLiteral("O"),
                         QStringLiteral("processor and adapter"),
                         {},
                         pv + QLatin1Char(' ') + mv,
                         processorAndAdapter(pv, mv)};
    const KompIdSource s = source(
        "S", "BIOS date and processor", [&] { return GetBiosText(facts); }, same);
    return {b, k, o, p, m, s};
}
