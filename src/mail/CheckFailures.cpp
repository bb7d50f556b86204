// The account's failure state and its words; see CheckFailures.h.
#include "CheckFailures.h"

#include "YazikStroka.h"

namespace {

// A table without the line (an old language file is padded, but a state never given a table is
// not) still speaks Russian.
QString line(const AppState& s, int n, const char* russian) {
    const QString text = Stroka(s, n);
    return text.isEmpty() ? QString::fromUtf8(russian) : text;
}

QString address(const AListEm& em) {
    return em.Login + QLatin1Char('@') + em.Domain;
}

// Stopped counts as no failure here, just like None. The hint lines, the tooltip and the list of
// unannounced failures all filter through this one test, so they agree on which accounts are
// failing.
bool failed(const AListEm& em) {
    return em.Failure.kind != CheckFailureKind::None && em.Failure.kind != CheckFailureKind::Stopped;
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

void noteCheckOutcome(AListEm& em, const CheckResult& result) {
    if (result.Completed) {
        em.Failure = {};
        return;
    }
    CheckFailureKind kind = result.Failure;
    // Leaves before anything is written, so a failure from an earlier check keeps its kind, detail
    // and announced mark.
    if (kind == CheckFailureKind::Stopped)
        return;
    if (kind == CheckFailureKind::None)
        kind = CheckFailureKind::Other; // not completed, yet no reason given
    // Must compare before the new kind is stored below. Unreachable followed by Unreachable keeps
    // the mark; Unreachable followed by Authentication clears it, and the account is due for a
    // pop-up again.
    if (kind != em.Failure.kind)
        em.Failure.announced = false;
    em.Failure.kind = kind;
    // Replaced even when the kind repeats, so the tooltip quotes the latest error.
    em.Failure.detail = result.Error;
}

CheckResult judgeStoppedCheck(const CheckResult& result, qint64 elapsedMs, qint64 patienceMs) {
    // The limit itself counts as too long: with a patience of 10000, a stop at 9999 ms stays
    // Stopped and one at 10000 ms becomes Unreachable.
    if (result.Failure != CheckFailureKind::Stopped || elapsedMs < patienceMs)
        return result;
    // The copy keeps the letters, count and mark gathered before the stop; only the reason and the
    // error text change.
    CheckResult judged = result;
    judged.Failure = CheckFailureKind::Unreachable;
    judged.Error = QStringLiteral("the server did not finish the check within %1 s; it was stopped")
                       .arg(double(elapsedMs) / 1000.0, 0, 'f', 0);
    return judged;
}

QString failureText(const AppState& s, CheckFailureKind kind) {
    switch (kind) {
    case CheckFailureKind::Authentication:
        return line(s, LanguageLine::WrongPassword, "неверный пароль");
    case CheckFailureKind::Unreachable:
        return line(s, LanguageLine::ServerUnreachable, "сервер недоступен");
    case CheckFailureKind::Certificate:
        return line(s, LanguageLine::CertificateInvalid, "сертификат сервера недействителен для этого имени");
    case CheckFailureKind::Other:
        return line(s, LanguageLine::CheckFailed, "ошибка проверки почты");
    case CheckFailureKind::SignInAgain:
        return line(s, LanguageLine::SignInAgain, "вход через браузер больше не действует: войдите снова");
    case CheckFailureKind::AppPassword:
        return line(s, LanguageLine::AppPasswordNeeded,
                    "сервер не принимает пароль: войдите через браузер или задайте пароль приложения");
    case CheckFailureKind::None:
    case CheckFailureKind::Stopped:
        break;
    }
    return {};
}

QString failureLine(const AppState& s, const AListEm& em) {
    if (!failed(em))
        return {};
    return address(em) + QStringLiteral(": ") + failureText(s, em.Failure.kind);
}

QStringList failureLines(const AppState& s) {
    QStringList lines;
    for (const auto& em : s.ListEm)
        if (failed(*em))
            lines << failureLine(s, *em);
    return lines;
}

QString failureTip(const AppState& s, const AListEm& em) {
    if (!failed(em))
        return {};
    const QString words = failureText(s, em.Failure.kind);
    return em.Failure.detail.isEmpty() ? words : words + QLatin1Char('\n') + em.Failure.detail;
}

// The pointers are borrowed from ListEm and hold only while those accounts stay in it. The
// announced mark is only read here, so repeated calls return the same accounts until it is set.
std::vector<AListEm*> unannouncedFailures(const AppState& s) {
    std::vector<AListEm*> out;
    for (const auto& em : s.ListEm)
        if (failed(*em) && !em->Failure.announced)
            out.push_back(em.get());
    return out;
}

// Does not test for a failure itself: with None or Stopped the address would stand above an empty
// text. Both parts are escaped because the alert reads them as markup.
QString failureMessage(const AppState& s, const AListEm& em) {
    return QStringLiteral("<b>") + escaped(address(em)) + QStringLiteral("</b><br><br>") +
           escaped(failureText(s, em.Failure.kind));
}
