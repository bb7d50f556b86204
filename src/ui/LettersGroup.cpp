// Layout of the Letters group; see the header.
#include "LettersGroup.h"

#include <QVBoxLayout>

// Builds a four-column list and lets a layout stretch it over the group box, inside small margins.
LettersGroup::LettersGroup(QWidget* parent) : QGroupBox(QStringLiteral("Письма"), parent) {
    setObjectName(QStringLiteral("GroupBox_Pism"));
    ListView_Pism = new VirtualListView(QStringLiteral("ListView_Pism"),
                                        {{QStringLiteral("Дата, Время"), 125, 50, 300},
                                         {QStringLiteral("На E-mail"), 130, 50, 300},
                                         {QStringLiteral("От кого"), 120, 50, 300},
                                         {QStringLiteral("Тема"), 220, 50, 600}},
                                        this);
    // This bar belongs to the list and lives as long as it does, so it must not be deleted
    // separately. The object name lets it be found by name.
    ScrollBarH_Pism = ListView_Pism->horizontalScrollBar();
    ScrollBarH_Pism->setObjectName(QStringLiteral("ScrollBarH_Pism"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 6);
    box->addWidget(ListView_Pism);
}
