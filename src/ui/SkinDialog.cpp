// The skin choice dialog; see the header.
#include "SkinDialog.h"

#include "PackTexts.h"
#include "Skins.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Two halves: the skin's window colour and its accent.
QIcon swatch(int index) {
    // The pixmap starts with undefined pixels, so the two 14-pixel fills must together cover its
    // whole 28-pixel width.
    QPixmap pm(28, 16);
    QPainter p(&pm);
    const QPalette pal = Skins::palette(index);
    p.fillRect(0, 0, 14, 16, pal.color(QPalette::Window));
    p.fillRect(14, 0, 14, 16, Skins::accent(index));
    p.setPen(Qt::gray);
    // A one-pixel pen draws one pixel beyond the given width and height, so 27 by 15 puts the
    // frame on the outer pixels of the 28 by 16 picture.
    p.drawRect(0, 0, 27, 15);
    return QIcon(pm);
}
} // namespace

SkinDialog::SkinDialog(int current, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectSkinDialog1"));
    setWindowTitle(QStringLiteral("Выбор скина"));
    setModal(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("SelectSkinDialog1_List"));
    m_list->setIconSize(QSize(28, 16));
    // Rows are added in index order and the list is not sorted, so a row number is the skin's
    // index. Both the preselection and selected() rely on this.
    for (int i = 0; i < Skins::kCount; ++i)
        m_list->addItem(new QListWidgetItem(swatch(i), Skins::name(i)));
    // An index outside the table selects nothing here, and the dialog still opens.
    if (current >= 0 && current < Skins::kCount) {
        m_list->setCurrentRow(current);
        m_list->scrollToItem(m_list->item(current), QAbstractItemView::PositionAtCenter);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(PackTexts::current().ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(PackTexts::current().cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_list);
    v->addWidget(buttons);
    resize(300, 420);
}

int SkinDialog::selected() const {
    return m_list->currentRow();
}

std::optional<int> SkinDialog::choose(int current, QWidget* parent) {
    SkinDialog d(current, parent);
    // Accepting with no row selected gives -1, which is treated like a cancel, so callers get a
    // row number or nothing.
    if (d.exec() != QDialog::Accepted || d.selected() < 0)
        return std::nullopt;
    return d.selected();
}
