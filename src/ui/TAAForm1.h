// The main window. It owns the program's state, its timers and its dialogs, and is a
// switchboard: it reads widgets, calls the logic libraries and writes widgets back.
#pragma once

#include "State.h"

#include <QMainWindow>

class TAAForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TAAForm1(QWidget* parent = nullptr);

    AppState& state() { return m_state; }

private:
    AppState m_state;
};
