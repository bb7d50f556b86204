// The alert composition, the tray picture and hint, the handlers of the alert, tray and Letters
// list, and the sound repetition counted in blink ticks (700 ms each).
#include "AlertCenter.h"

#include "CheckFailures.h"
#include "Clock.h"
#include "ErrorSink.h"
#include "Paths.h"
#include "Shell.h"
#include "SoundPlayer.h"
#include "UserDialogs.h"
#include "YazikStroka.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPictureRest = TrayView::Rest;
constexpr int kPictureMany = TrayView::TenOrMore;
constexpr int kPictureReminder = TrayView::Reminder;
// The reminder sound comes back after this many blink ticks (about a minute).
constexpr int kReminderRepeatTicks = 84;
constexpr double kBlinkSeconds = 0.65;

} // namespace

// Calling start() on a running QTimer begins its interval anew, so a timer that is already active
// is left alone and the blink rhythm is not disturbed by frequent calls.
void switchTimer(QTimer& timer, bool on) {
    if (!on)
        timer.stop();
    else if (!timer.isActive())
        timer.start();
}

AlertCenter::AlertCenter(AppState& state, AlertView& alert, TrayView& tray, MailWindowView& view, Shell& shell,
                         UserDialogs& dialogs, SoundPlayer& player, QTimer& timerMorgIcon, ErrorSink& errors)
    : m_s(state), m_alert(alert), m_tray(tray), m_view(view), m_shell(shell), m_dialogs(dialogs), m_player(player),
      m_blinkTimer(timerMorgIcon), m_errors(errors) {}

// An empty string from Stroka falls back to the built-in text, which is decoded as UTF-8, so a
// caller gets a usable label even when the language data lacks the line.
QString AlertCenter::languageLine(int n, const char* russian) const {
    const QString line = Stroka(m_s, n);
    return line.isEmpty() ? QString::fromUtf8(russian) : line;
}

void AlertCenter::PokazNovPism() {
    if (m_s.PotokIdet) {
        // The worker is still busy; the watchdog counts it and composes later.
        ++m_s.SchetPotok;
        return;
    }
    try {
        // The sum is taken in 64 bits and clamped afterwards, because adding several 32-bit
        // account counts could overflow the 32-bit total.
        qint64 total = 0;
        for (const auto& em : m_s.ListEm)
            total += em->KolEm;
        m_s.KolNovPism = static_cast<qint32>(std::clamp<qint64>(total, INT32_MIN, INT32_MAX));
        m_view.setLettersRowCount(static_cast<int>(m_s.ListPism.size()));
        m_view.setUnreadCount(m_s.KolNovPism);
        const QStringList failures = failureLines(m_s);
        m_view.setCheckFailures(failures);
        // Collected before the decision to hide the alert, which depends on it; the accounts are
        // marked as announced only further down, once their messages are in.
        const std::vector<AListEm*> newFailures = unannouncedFailures(m_s);

        if (m_s.KolNovPism <= 0) {
            // A failure that was never told keeps the alert up to tell it.
            if (newFailures.empty())
                m_alert.hideAlert();
        } else {
            if (!m_view.hiddenInTray())
                m_view.flashTaskbar();
            // The sound plays only when the total has grown since the last finished composition: 3
            // to 5 sounds, 5 to 4 stays silent. Zeroing both counters starts the repetitions
            // afresh, also after a click had silenced them.
            if (m_s.PoslKolEm < m_s.KolNovPism) {
                IgratZvuk(m_s.Nastr.IspZvuk, m_s.Nastr.FZvuk);
                m_s.SchetMorg = 0;
                m_s.SchetZvuk = 0;
            }
            if (!m_s.ListNovPism.empty()) {
                std::stable_sort(m_s.ListPism.begin(), m_s.ListPism.end(),
                                 [](const auto& a, const auto& b) { return a->DT < b->DT; });
                // The records do not move when ListPism is sorted, so these pointers stay good.
                const std::vector<AListPism*> newLetters = std::move(m_s.ListNovPism);
                // Emptied before the messages are added, so the next composition does not show the
                // same letters again.
                m_s.ListNovPism.clear();
                for (AListPism* p : newLetters)
                    DobavSoob(letterMessage(*p), 1, p);
            }
        }

        for (AListEm* em : newFailures) {
            DobavSoob(failureMessage(m_s, *em), kVidCheckFailure, nullptr);
            // Set only after the message was added: if adding it throws, the failure stays
            // unannounced and the next composition tells it.
            em->Failure.announced = true;
        }

        setTrayPicture(kPictureRest);
        // While a reminder is up, its hint is not overwritten by the mail lines.
        if (!m_s.IdetSob)
            composeTrayHint(failures);
        switchTimer(m_blinkTimer, m_s.KolNovPism > 0 || m_s.IdetSob);
        // Stored as the last step, so a composition that threw leaves the old total and the next
        // one still sees the growth.
        m_s.PoslKolEm = m_s.KolNovPism;
    } catch (...) {
        // A failed composition shows nothing; the next one starts from the account counts again.
        m_errors.absorbedCurrent("the new-mail alert");
    }
}

// The unread total and the accounts whose latest check failed, one line each; with neither the
// hint keeps the login of the account checked last.
void AlertCenter::composeTrayHint(const QStringList& failures) {
    QStringList lines;
    if (m_s.KolNovPism > 0)
        lines << languageLine(LanguageLine::UnreadLetters, "Непрочитанных сообщений") + QStringLiteral(": ") +
                     QString::number(m_s.KolNovPism);
    lines << failures;
    if (!lines.isEmpty())
        setTrayHint(lines.join(QLatin1Char('\n')));
}

QString AlertCenter::letterMessage(const AListPism& pism) const {
    QString t = DataVremya(pism.DT);
    if (!pism.Name.isEmpty())
        t += QStringLiteral("   -   <b>") + escapeHtml(pism.Name) + QStringLiteral("</b>");
    // The account address is needed only to tell several accounts apart, so with a single one it
    // is left out.
    if (m_s.ListEm.size() > 1)
        t += QStringLiteral(" - ") + pism.Login + QLatin1Char('@') + pism.Domain;
    if (!pism.Subject.isEmpty())
        t += QStringLiteral("<br><br>") + escapeHtml(pism.Subject);
    t += QStringLiteral("<br><br>") + pism.Body;
    return t;
}

// Each entry of ListVidSoob sits at the same index as its message in the alert; AlertClick and
// AlertDeleteMessage rely on that, so the two must be extended and shortened together. A null pism
// marks a message with no letter to open.
void AlertCenter::DobavSoob(const QString& text, quint8 vid, AListPism* pism) {
    m_s.ListVidSoob.push_back(AVidSoob{vid, pism});
    m_alert.addMessage(text);
    m_alert.setCurrentIndex(m_alert.count() - 1);
    m_alert.showAlert();
}

QString AlertCenter::soundPath(const QString& papkaProg, const QString& file) {
    if (file.trimmed().isEmpty())
        return QString();
    // A name containing a slash is taken as a path as it stands; a bare name such as ding.wav is
    // looked for in papkaProg.
    if (file.contains(QLatin1Char('/')))
        return file;
    return DobavSlash(papkaProg) + file;
}

void AlertCenter::IgratZvuk(bool standard, const QString& file) {
    if (standard) {
        m_dialogs.StandZvuk();
        return;
    }
    m_player.playFile(soundPath(m_s.PapkaProg, file));
}

void AlertCenter::switchBlinking(bool on) {
    switchTimer(m_blinkTimer, on);
}

void AlertCenter::Timer_MorgIconTimer() {
    // The timer stops itself here once neither letters nor a reminder remain, and the rest picture
    // is set so that the tray does not stay on a count.
    if (m_s.KolNovPism <= 0 && !m_s.IdetSob) {
        m_blinkTimer.stop();
        setTrayPicture(kPictureRest);
        return;
    }
    // Ticks alternate between the rest picture and a telling one: 4 letters give rest, 4, rest, 4,
    // while 12 give kPictureMany. A reminder takes the place of the count.
    if (m_tray.picture() != kPictureRest)
        setTrayPicture(kPictureRest);
    else if (m_s.IdetSob)
        setTrayPicture(kPictureReminder);
    else
        setTrayPicture(m_s.KolNovPism <= 9 ? m_s.KolNovPism : kPictureMany);
    soundRepeatStep();
}

void AlertCenter::soundRepeatStep() {
    const TNastr& n = m_s.Nastr;
    if (!n.PovtorZvuk && !n.PovtorZvukN) {
        m_s.SchetMorg = 0;
        return;
    }
    ++m_s.SchetMorg;
    // Once the reminder has used up its repeats, this branch is still the one taken, so the mail
    // sound stays quiet until the reminder is gone.
    if (m_s.IdetSob && n.PovtorZvukN) {
        // A reminder on the screen takes precedence over the mail sound.
        if (m_s.SchetMorg > kReminderRepeatTicks && m_s.SchetZvukN < n.PovtorZvukIN) {
            // Reached on the 85th tick after the last reset, the comparison being strict; at 700
            // ms a tick that is 59.5 seconds.
            m_s.SchetMorg = 0;
            IgratZvuk(n.IspZvukN, n.FZvukN);
            ++m_s.SchetZvukN;
        }
    } else if (n.PovtorZvuk && m_s.KolNovPism > 0) {
        // The check interval expressed in ticks: 60 seconds give 60 / 0.65 = 92.3, cut to 92, so
        // the sound returns on the 93rd tick.
        const auto ticks = static_cast<qint64>(std::trunc(n.ProvEmSek / kBlinkSeconds));
        if (m_s.SchetMorg > ticks && m_s.SchetZvuk < n.PovtorZvukI) {
            m_s.SchetMorg = 0;
            IgratZvuk(n.IspZvuk, n.FZvuk);
            ++m_s.SchetZvuk;
        }
    }
}

void AlertCenter::openLetter(const AListPism& pism) {
    m_shell.open(AdresPism(pism)); // a desktop that cannot open it says nothing
}

void AlertCenter::AlertClick() {
    if (m_s.ListPism.empty())
        return;
    // One past the limit makes the repeat test in soundRepeatStep fail, which silences the mail
    // sound until PokazNovPism sees the total grow and zeroes the counter.
    m_s.SchetZvuk = m_s.Nastr.PovtorZvukI + 1;
    const int i = m_alert.currentIndex();
    if (i >= 0 && i < static_cast<int>(m_s.ListVidSoob.size()) && m_s.ListVidSoob[i].Pism) {
        openLetter(*m_s.ListVidSoob[i].Pism);
        m_dialogs.StandZvuk();
    }
}

// Closing silences both the mail and the reminder repeats and ends the reminder state, so blinking
// goes on only if unread letters remain.
void AlertCenter::AlertClose() {
    m_s.SchetZvuk = m_s.Nastr.PovtorZvukI + 1;
    m_s.SchetZvukN = m_s.Nastr.PovtorZvukIN + 1;
    m_s.IdetSob = false;
    setTrayHint(QString());
}

void AlertCenter::AlertDeleteMessage(int index) {
    m_s.IdetSob = false;
    if (index >= 0 && index < static_cast<int>(m_s.ListVidSoob.size()))
        m_s.ListVidSoob.erase(m_s.ListVidSoob.begin() + index);
    // Vid 2 marks a reminder: with two of them in the alert, deleting one keeps the reminder state
    // on, and deleting the second ends it.
    m_s.IdetSob =
        std::any_of(m_s.ListVidSoob.begin(), m_s.ListVidSoob.end(), [](const AVidSoob& v) { return v.Vid == 2; });
    if (m_s.ListVidSoob.empty())
        setTrayHint(QString());
}

void AlertCenter::TrayIconClick() {
    if (m_s.ListPism.empty())
        return;
    m_s.SchetZvuk = m_s.Nastr.PovtorZvukI + 1;
    // PokazNovPism sorts ListPism by ascending DT when new letters come, so the last record is the
    // newest.
    openLetter(*m_s.ListPism.back());
    m_dialogs.StandZvuk();
}

void AlertCenter::ListView_PismDblClick(int row) {
    if (row >= 0 && row < static_cast<int>(m_s.ListPism.size()))
        openLetter(*m_s.ListPism[row]);
    m_dialogs.StandZvuk();
}

QString AlertCenter::DataVremya(double dt) {
    const QDateTime t = DaysToDateTime(dt);
    return QLocale::system().toString(t.date(), QLocale::ShortFormat) + QStringLiteral("   ") +
           t.time().toString(QStringLiteral("HH:mm:ss"));
}

QString AlertCenter::AdresPism(const AListPism& pism) {
    if (!pism.UrlVhod.isEmpty())
        return pism.UrlVhod;
    return QStringLiteral("http://") + pism.Domain.trimmed();
}

QString AlertCenter::escapeHtml(const QString& text) {
    QString out = text;
    // The ampersand must go first: replaced after the others, it would turn the &lt; made from <
    // into &amp;lt;.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}
