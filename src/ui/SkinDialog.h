// The skin choice dialog "Выбор скина": the 87 skins by name, each with its colours, the current
// one selected. It gives back the chosen index, or nothing when cancelled.
#pragma once

#include <QDialog>

#include <optional>

class QListWidget;

class SkinDialog : public QDialog {
    Q_OBJECT
public:
    explicit SkinDialog(int current, QWidget* parent = nullptr);
    int selected() const; // -1 when nothing is selected
    QListWidget* list() const { return m_list; }
    static std::optional<int> choose(int current, QWidget* parent);

private:
    QListWidget* m_list;
};
