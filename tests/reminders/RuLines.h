// The Russian language lines the reminder code speaks with, for tests that build their own state.
#pragma once

#include <QStringList>

// Returns 90 lines, indexes 0 to 89, each holding its own number as text except those the reminder
// code speaks with, so a wrong index shows up in a comparison.
inline QStringList RuLines() {
    QStringList l;
    for (int i = 0; i < 90; ++i)
        l << QStringLiteral("line %1").arg(i);
    l[43] = QStringLiteral("уже существует в списке");
    const char* const dni[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    const char* const imena[] = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"};
    for (int i = 1; i <= 7; ++i) {
        l[53 + i] = QString::fromUtf8(dni[i - 1]);
        l[79 + i] = QString::fromUtf8(imena[i - 1]);
    }
    l[62] = QStringLiteral("ПРЕДУПРЕЖДЕНИЕ");
    l[69] = QStringLiteral("день");
    l[70] = QStringLiteral("дня");
    l[71] = QStringLiteral("дней");
    l[72] = QStringLiteral("Вы действительно хотите удалить событие");
    l[79] = QStringLiteral("Сегодня");
    return l;
}
