// The page "Наши программы": eleven entries, each a button with a program's name, a link with its
// address and a one-line description from the language table (lines 3 to 13). Any of the three
// asks for the entry's address to be opened. The entries are the help of this program and the
// free software and documents it is built on.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <array>

class LinksPage : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kEntries = 11;
    struct Entry {
        QString name;
        QString address; // a web address, or a file name of the program's folder
    };
    static const std::array<Entry, kEntries>& entries();

    explicit LinksPage(QWidget* parent = nullptr);

    std::array<QPushButton*, kEntries> Button_NP{};
    std::array<QLabel*, kEntries> LinkLabel_NP{};
    std::array<QLabel*, kEntries> Label_NPOpis{};

Q_SIGNALS:
    void linkClicked(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
