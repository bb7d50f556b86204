// The control builders; see the header.
#include "Widgets.h"

#include <QTextDocument>

namespace Widgets {

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = named(new QLabel(parent), name);
    // Set ahead of the text, so that markup in it is shown as written and not interpreted.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QCheckBox* check(const char* name, const QString& text, QWidget* parent) {
    return named(new QCheckBox(text, parent), name);
}

QLineEdit* edit(const char* name, QWidget* parent) {
    return named(new QLineEdit(parent), name);
}

QSpinBox* spin(const char* name, int min, int max, int value, QWidget* parent) {
    auto* s = named(new QSpinBox(parent), name);
    // The range must come before the value, because setValue() clamps to the range in force: with
    // QSpinBox's initial 0 to 99, a value of 500 would become 99.
    s->setRange(min, max);
    s->setSingleStep(1);
    s->setValue(value);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QCheckBox* check(Setting id, const QString& text, QWidget* parent) {
    return check(settingRow(id).control, text, parent);
}

QLineEdit* edit(Setting id, QWidget* parent) {
    return edit(settingRow(id).control, parent);
}

QSpinBox* spin(Setting id, QWidget* parent) {
    const SettingRow& row = settingRow(id);
    // The starting value is read from a freshly made TNastr through the row's member pointer, so
    // the box opens with that setting's default and not with a stored value.
    return spin(row.control, row.min, row.max, TNastr{}.*row.number, parent);
}

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    return named(new QPushButton(text, parent), name);
}

QToolButton* imageButton(const char* name, Pictures::ButtonIcon picture, const QString& hint, QWidget* parent) {
    auto* b = named(new QToolButton(parent), name);
    b->setIcon(Pictures::button(picture));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(plainToolTip(hint));
    b->setAutoRaise(false);
    b->setFixedSize(30, 28);
    return b;
}

QString plainToolTip(const QString& text) {
    // Text that Qt would take for markup is escaped, with its spaces and line breaks kept; other
    // text passes through unchanged.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

} // namespace Widgets
