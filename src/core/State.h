// The program's whole state: the five record types, the seven lists, the settings record Nastr
// and the run-state globals. Everything lives in one AppState that the window owns and hands to
// the code that needs it, so every test can build a fresh one. All of it is touched on the main
// thread only; the check worker works on copies and hands its results back there.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct ExaminedLetters; // the mail checks' memory of an account (src/mail/ExaminedLetters.h)

// Why a check of an account failed, in the kinds the user is told apart. Stopped is a check ended
// from outside (the user, the program's end, a stalled server): what it says about the account is
// decided by whoever stopped it.
// SignInAgain: the provider refused the browser sign-in's refresh token; AppPassword: the server takes no
// plain password for the account (it wants the browser sign-in or an application password).
enum class CheckFailureKind : quint8 {
    None,
    Authentication,
    Unreachable,
    Certificate,
    Other,
    Stopped,
    SignInAgain,
    AppPassword
};

// The outcome of the latest check of an account that ended on its own. Run state, not stored.
struct CheckFailure {
    CheckFailureKind kind = CheckFailureKind::None; // None: the latest check succeeded (or none ran)
    QString detail;                                 // the check's own error text, for the curious
    bool announced = false;                         // the pop-up about this kind has been shown
};

// One mail account.
struct AListEm {
    QString Domain;  // the part of the address after '@'; also the key into ListImap
    QString UrlVhod; // web address of the inbox
    QString Login;   // the part of the address before '@'
    QString Parol;   // always the plain password in memory
    QString HostIMAP;
    qint32 PortIMAP = 0;
    double ProvEm = 0; // date-time of the newest letter reported; not stored
    qint32 KolEm = 0;  // unread letters at the latest check; not stored
    // Run-time identity of the record. Never reused within a run, so a check result can find
    // "its" account even after the record was deleted and another one took its memory.
    quint64 Id = 0;
    // What this run's checks already examined in the mailbox; not stored, dropped on every edit.
    std::shared_ptr<const ExaminedLetters> Examined;
    // Why the latest check failed; the account's row stays marked until a check succeeds.
    CheckFailure Failure;
};
using PLisEm = AListEm*;

// One letter reported this run.
struct AListPism {
    double DT = 0;
    QString Domain;
    QString UrlVhod;
    QString Login;
    QString Name;
    QString Subject;
    QString Body;
};

// One entry of the IMAP server directory.
struct AListImap {
    QString Url;
    QString UrlImap;
    qint32 PortImap = 0;
};

// One reminder.
struct AListSob {
    QString Name;
    double Time = 0;               // fraction of a day
    qint32 Date = 0;               // >= 10000: bound to that day number; below: repeats on DnNedel
    std::array<bool, 7> DnNedel{}; // Monday first
    double Ostal = 0;              // days until due, negative when past; computed
    bool BilSoob = false;          // an alert was given and the reminder is not re-armed yet; not stored
    // The latest moments (milliseconds since 1970, UTC) the scheduler warned of and announced, so
    // that no moment is alerted twice when the clock goes back over it. Run state, not stored.
    qint64 warnedMoment = std::numeric_limits<qint64>::min();
    qint64 announcedMoment = std::numeric_limits<qint64>::min();
};

// One entry of the event log.
struct AListSobty {
    double DT = 0;
    QString Name;
};

// One message of the alert window: 1 a letter (owned by ListPism), 2 a reminder, 3 a failed check.
struct AVidSoob {
    quint8 Vid = 0;
    AListPism* Pism = nullptr;
};

struct TNastr {
    quint8 SkinIndex = 81;
    qint32 ProvEmSek = 60;
    bool IspZvuk = false;
    QString FZvuk = QStringLiteral("prishol_mail.wav");
    qint32 ShirOknaZvuk = 0;
    qint32 VisOknaZvuk = 0;
    quint8 VidOknaZvuk = 2;
    qint32 VremPokVspOkn = 60;
    bool VTray = false;
    bool OtobrTextEm = false;
    bool AutoZagr = false;
    bool PovtorZvuk = true;
    qint32 PovtorZvukI = 5;
    QString KompId;
    bool ProvVseSrazu = false;
    qint32 ZaSkolkPredupr = 5;
    bool PokSegodSob = false;
    bool UdalProshSob = true;
    bool IspZvukN = false;
    QString FZvukN = QStringLiteral("budilnik.wav");
    bool PovtorZvukN = true;
    qint32 PovtorZvukIN = 3;
    quint8 Lang = 0;
    QString FileLang;
    bool ZapuskPass = false;
    QString PassZapusk; // stored form: empty, a hash text, or an older plain password
    bool OtklSystBezop = false;
    bool VklSystBezop = true;
    qint32 DataPass = 0;
};

inline const QString VersFaila = QStringLiteral("2.19b");

struct AppState {
    // Lists, created empty in this order. The owning lists hold unique_ptrs; ListNovPism and
    // ListVidSoob only point at letters that ListPism owns.
    std::vector<std::unique_ptr<AListEm>> ListEm;
    std::vector<std::unique_ptr<AListPism>> ListPism;
    std::vector<AListPism*> ListNovPism;
    std::vector<std::unique_ptr<AListImap>> ListImap;
    std::vector<std::unique_ptr<AListSob>> ListSob;
    std::vector<std::unique_ptr<AListSobty>> ListSobty;
    std::vector<AVidSoob> ListVidSoob;

    TNastr Nastr;

    // Run state, never stored.
    QString PapkaProg; // the executable's folder, no trailing separator
    QString Vnimanie = QStringLiteral("Внимание");
    QString TekKompId;
    quint8 YazikTxt = 0;
    qint32 DataSeti = 0;
    QString VvedPass;
    bool PervPaint = false;
    bool PervTik = true;
    qint32 TekEm = -1;
    bool PotokIdet = false;
    qint32 SchetPotok = 0;
    qint32 MaxSchetPotok = 3;
    qint32 KolNovPism = 0;
    qint32 PoslKolEm = 0;
    qint32 SchetZvuk = 0;
    qint32 SchetZvukN = 0;
    qint32 SchetMorg = 0;
    bool IdetSob = false;

    // The active language table, numbered from 0: the 90 classic lines and those added since.
    QStringList YazikStroki;

    // Makes a new account record with a fresh run-time identity.
    std::unique_ptr<AListEm> newAccount() {
        auto em = std::make_unique<AListEm>();
        em->Id = ++m_lastEmId;
        return em;
    }
    // Gives a record a fresh run-time identity: after an edit it is another mailbox as far as a
    // check is concerned, so a check that began before the edit hands its result to no one, and
    // what the checks remembered of the old mailbox (and how they failed) is forgotten.
    void renewId(AListEm& em) {
        em.Id = ++m_lastEmId;
        em.Examined.reset();
        em.Failure = {};
    }
    // The account with this identity, or nullptr when it has left ListEm.
    AListEm* findAccount(quint64 id) const {
        for (const auto& em : ListEm)
            if (em->Id == id)
                return em.get();
        return nullptr;
    }

private:
    quint64 m_lastEmId = 0;
};
