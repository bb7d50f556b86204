// The lines of the active language table YazikStroki that the program quotes by number, with
// their Russian texts, and Stroka, the one way to read a line. Every table (the built-in ones and
// a language file) carries the same text at the same number.
#pragma once

#include "State.h"

namespace LanguageLine {
inline constexpr int Attention = 1;         // "Внимание", the caption of the program's boxes
inline constexpr int UnreadLetters = 42;    // "Непрочитанных сообщений"
inline constexpr int AlreadyInList = 43;    // "уже существует в списке"
inline constexpr int DeleteAccount = 44;    // "Вы действительно хотите удалить E-mail"
inline constexpr int OpenLanguageFile = 45; // "Открыть файл языка"
inline constexpr int WeekdayShortBase = 53; // + weekday (1 Monday .. 7 Sunday): "Пн" .. "Вс"
inline constexpr int Warning = 62;          // "ПРЕДУПРЕЖДЕНИЕ"
inline constexpr int Day = 69;              // "день" (1 day)
inline constexpr int DaysFew = 70;          // "дня" (2 to 4 days)
inline constexpr int DaysMany = 71;         // "дней" (5 days and more)
inline constexpr int DeleteReminder = 72; // "Вы действительно хотите удалить событие"
inline constexpr int Today = 79;          // "Сегодня"
inline constexpr int WeekdayLongBase = 79; // + weekday (1 Monday .. 7 Sunday): "понедельник" ..
// Lines from 90 on may be missing from a language file; read them with languageLine (Yazik.h).
inline constexpr int SaveChangesQuestion = 90; // "Изменения не сохранены. Сохранить их перед выходом?"
inline constexpr int SaveChanges = 91;       // "Сохранить"
inline constexpr int DiscardChanges = 92;    // "Не сохранять"
inline constexpr int StayInProgram = 93;     // "Отмена"
inline constexpr int WrongPassword = 94;     // "неверный пароль"
inline constexpr int ServerUnreachable = 95; // "сервер недоступен"
inline constexpr int CertificateInvalid = 96; // "сертификат сервера недействителен для этого имени"
inline constexpr int CheckFailed = 97; // "ошибка проверки почты"
inline constexpr int SignInAgain = 98; // "вход через браузер больше не действует: войдите снова"
inline constexpr int AppPasswordNeeded =
    99; // "сервер не принимает пароль: войдите через браузер или задайте пароль приложения"
inline constexpr int SignInButton = 100; // "Войти через браузер"
inline constexpr int SignedInMark = 101; // "вход через браузер"
} // namespace LanguageLine

// Line n of a language table; empty past its end.
inline QString Stroka(const QStringList& lines, int n) {
    return n >= 0 && n < lines.size() ? lines.at(n) : QString();
}

// Line n of the active table.
inline QString Stroka(const AppState& s, int n) {
    return Stroka(s.YazikStroki, n);
}
