// The start-up password dialog: a caption, a label before a hidden-text field, OK and Cancel.
// The field is cleared before every showing; a closed or cancelled dialog leaves it empty.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class PassDialog : public QDialog {
    Q_OBJECT
public:
    explicit PassDialog(QWidget* parent = nullptr);
    void setLabel(const QString& text);
    QString label() const;
    // Shows the dialog with an empty field; the typed text, or empty when cancelled.
    QString ask();
    QLineEdit* field() const { return m_field; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
