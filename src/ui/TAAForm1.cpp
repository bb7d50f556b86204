#include "TAAForm1.h"

TAAForm1::TAAForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("AAForm1"));
    setWindowTitle(QStringLiteral("Lorvu Mail"));
    setFixedSize(535, 642);
}
