// The password dialog; see the header.
#include "PassDialog.h"

#include "PackTexts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the password dialog and runs it through ask(). That call empties the field, waits in
// execAnswer, and returns the text or no value. The button captions are taken from PackTexts at
// each showing, so a language change reaches the dialog the next time it opens; the label is
// changed through setLabel.
PassDialog::PassDialog(QWidget* parent) : AnsweredDialog(parent) {
    setObjectName(QStringLiteral("PasswordDialog"));
    setWindowTitle(QStringLiteral("Введите пароль"));
    setModal(true);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText); // its text comes from the language table
    m_label->setText(QStringLiteral("Пароль:"));
    m_label->setObjectName(QStringLiteral("PasswordDialog_Label"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("PasswordDialog_Field"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setMinimumWidth(220);
    auto* buttons = new QDialogButtonBox(this);
    // The role decides which signal the button gives, not the caption, so showEvent can replace
    // the caption freely.
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_field, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(buttons);
}

void PassDialog::setLabel(const QString& text) {
    m_label->setText(text);
}

QString PassDialog::label() const {
    return m_label->text();
}

std::optional<QString> PassDialog::ask() {
    m_field->clear();
    const std::optional<int> answer = execAnswer();
    // No value means the program ended. Callers must test for it before reading the text.
    if (!answer) {
        m_field->clear();
        return std::nullopt;
    }
    // Cancelling and accepting an empty field both return an empty string; the caller cannot tell
    // them apart.
    if (*answer != QDialog::Accepted)
        m_field->clear();
    return m_field->text();
}

void PassDialog::showEvent(QShowEvent* e) {
    m_ok->setText(PackTexts::current().ok);
    m_cancel->setText(PackTexts::current().cancel);
    m_field->setFocus();
    QDialog::showEvent(e);
}
