// Small helpers that build the window's controls already named and captioned, so every group
// reads as a list of its controls.
#pragma once

#include "Pictures.h"
#include "SettingsTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace Widgets {

template <class T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A label of plain text: its captions come from language files, whose lines are never markup.
QLabel* label(const char* name, const QString& text, QWidget* parent);
QCheckBox* check(const char* name, const QString& text, QWidget* parent);
QLineEdit* edit(const char* name, QWidget* parent);
QSpinBox* spin(const char* name, int min, int max, int value, QWidget* parent);
// The control of a row of the settings table: named as the row says, a spin box within the row's
// limits at the setting's default.
QCheckBox* check(Setting id, const QString& text, QWidget* parent);
QLineEdit* edit(Setting id, QWidget* parent);
QSpinBox* spin(Setting id, QWidget* parent);
QPushButton* button(const char* name, const QString& text, QWidget* parent);
// An image button: a picture and a hint, no caption.
QToolButton* imageButton(const char* name, Pictures::ButtonIcon picture, const QString& hint, QWidget* parent);

// A hint that shows exactly as written. Qt renders a tool tip as rich text whenever it looks like
// markup, so such a text is handed over as the HTML of its plain form.
QString plainToolTip(const QString& text);

} // namespace Widgets
