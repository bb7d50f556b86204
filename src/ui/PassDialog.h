// The start-up password dialog: a caption, a label before a hidden-text field, OK and Cancel.
// The field is cleared before every showing; a closed or cancelled dialog leaves it empty. The
// program ended while it is open gives no answer at all.
#pragma once

#include "AnsweredDialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class PassDialog : public AnsweredDialog {
    Q_OBJECT
public:
    explicit PassDialog(QWidget* parent = nullptr);
    void setLabel(const QString& text);
    QString label() const;
    // Shows the dialog with an empty field; the typed text, empty when the user cancelled or
    // closed it, and nothing when the program was ended while it was open.
    std::optional<QString> ask();
    QLineEdit* field() const { return m_field; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
