// The page "Наши программы": eleven entries, each a button with a program's name, a link with its
// address and a one-line description from the language table (lines 3 to 13). Any of the three
// asks for the entry's address to be opened. The entries are the help of this program and the
// free software and documents it is built on, and a heading says so. The page fits the window's
// own width: each address is shown without its scheme and wraps after a slash, so choosing the
// page never makes the window wider.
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

    // The heading above the entries, in the interface language; an empty text keeps the one before.
    void setHeading(const QString& text);
    QLabel* heading() const { return m_heading; }

    std::array<QPushButton*, kEntries> Button_NP{};
    std::array<QLabel*, kEntries> LinkLabel_NP{};
    std::array<QLabel*, kEntries> Label_NPOpis{};

Q_SIGNALS:
    void linkClicked(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_heading = nullptr;
};
