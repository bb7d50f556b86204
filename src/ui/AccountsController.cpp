// The account group's handlers; see AccountsController.h.
#include "AccountsController.h"

#include "AccountsGroup.h"

#include <QDropEvent>
#include <QHeaderView>

#include <exception>

AccountsController::AccountsController(AppState& st, UserDialogs& dialogs, Shell& shell, AccountsGroup& group,
                                       QCheckBox* checkProvVseSrazu, QObject* parent)
    : QObject(parent), m_st(st), m_dialogs(dialogs), m_g(group), m_check(checkProvVseSrazu),
      m_editor(st, dialogs, shell) {
    connect(m_g.Combo_PNDomain, &QComboBox::activated, this, &AccountsController::Combo_PNDomainCloseUp);

    VirtualListView* view = m_g.ListView_Em;
    VirtualListModel* rows = view->listModel();
    rows->setRowRecords([&st] { return recordsOf(st.ListEm); });
    rows->setRowText([&st](int row, int column) {
        return row < int(st.ListEm.size()) ? TekstStolbcaEm(*st.ListEm[size_t(row)], column) : QString();
    });
    rows->setRowsDraggable(true);
    // A drag starts when a pressed row is moved; the drop is ours to handle (eventFilter).
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::MoveAction);
    view->viewport()->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &AccountsController::ListView_EmColumnClick);
    connect(view, &QAbstractItemView::clicked, this, &AccountsController::ListView_EmClick);
    connect(view, &QAbstractItemView::doubleClicked, this, &AccountsController::ListView_EmDblClick);

    connect(m_g.Button_Dobav, &QAbstractButton::clicked, this, &AccountsController::Button_DobavClick);
    connect(m_g.Button_Redakt, &QAbstractButton::clicked, this, &AccountsController::Button_RedaktClick);
    connect(m_g.Button_Udal, &QAbstractButton::clicked, this, &AccountsController::Button_UdalClick);
    obnovitGalochku();
}

VirtualListModel* AccountsController::model() const {
    return m_g.ListView_Em->listModel();
}

void AccountsController::setCheckProvVseSrazu(QCheckBox* box) {
    m_check = box;
    obnovitGalochku();
}

// Handlers never let an exception into the event loop: it is shown and the command ends.
template <class F> void AccountsController::guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        m_dialogs.SoobVnimanie(QString::fromLocal8Bit(e.what()), true);
    }
}

void AccountsController::ZapolnitPriZapuske(const HttpsRequest& request, const HttpsGetFn& get) {
    PodgotovkaImap(m_st, request, get);
    ZapolnitDomeny();
    obnovitStroki();
}

void AccountsController::ZapolnitDomeny() {
    m_g.Combo_PNDomain->clear();
    QStringList urls;
    urls.reserve(qsizetype(m_st.ListImap.size()));
    for (const auto& e : m_st.ListImap)
        urls << e->Url;
    dobavitDomeny(urls);
}

void AccountsController::dobavitDomeny(const QStringList& urls) {
    QComboBox* combo = m_g.Combo_PNDomain;
    const QString typed = combo->currentText();
    combo->addItems(urls);
    combo->setCurrentIndex(-1); // adding items must not type the first domain into the field
    combo->setEditText(typed);
}

void AccountsController::obnovitStroki() {
    model()->resetRows();
    obnovitGalochku();
}

AccountFields AccountsController::polya() const {
    return {m_g.Combo_PNDomain->currentText(), m_g.Edit_UrlVhod->text(),    m_g.Edit_PNLogin->text(),
            m_g.PasswordEdit_PNParol->text(),  m_g.Edit_PNHostIMAP->text(), m_g.Spin_PNPortIMAP->value()};
}

int AccountsController::vybrannayaStroka() const {
    return m_g.ListView_Em->selectedRow();
}

void AccountsController::VydelitStroku(int row, bool clearFirst) {
    // A failure inside the selection does not undo the command that asked for it.
    try {
        m_g.ListView_Em->vydelitStroku(row, clearFirst);
    } catch (...) {
    }
    obnovitGalochku();
}

void AccountsController::obnovitGalochku() {
    if (m_check)
        m_check->setEnabled(ProvVseSrazuDostupno(m_st));
}

void AccountsController::Button_DobavClick() {
    guarded([&] {
        if (const auto row = m_editor.Dobav(polya())) {
            model()->syncRows();
            VydelitStroku(*row, true);
        }
    });
}

void AccountsController::Button_RedaktClick() {
    guarded([&] {
        if (const auto row = m_editor.Redakt(polya(), vybrannayaStroka())) {
            model()->refresh();
            VydelitStroku(*row, true);
        }
    });
}

void AccountsController::Button_UdalClick() {
    guarded([&] {
        if (const auto row = m_editor.Udal(polya(), vybrannayaStroka())) {
            model()->syncRows();
            VydelitStroku(*row, true);
        }
    });
}

void AccountsController::ListView_EmClick() {
    const int i = vybrannayaStroka();
    if (i < 0 || i >= int(m_st.ListEm.size()))
        return;
    const AccountFields f = PolyaIzEm(*m_st.ListEm[i]);
    m_g.Combo_PNDomain->setEditText(f.Domain);
    m_g.Edit_UrlVhod->setText(f.UrlVhod);
    m_g.Edit_PNLogin->setText(f.Login);
    m_g.PasswordEdit_PNParol->setText(f.Parol);
    m_g.Edit_PNHostIMAP->setText(f.HostIMAP);
    m_g.Spin_PNPortIMAP->setValue(f.PortIMAP);
}

void AccountsController::ListView_EmDblClick() {
    guarded([&] { m_editor.OtkrytWebPochtu(vybrannayaStroka()); });
}

void AccountsController::ListView_EmColumnClick(int column) {
    guarded([&] {
        // The highlight stays on its row position, which may now show another account.
        if (m_editor.sortBy(column))
            model()->refresh();
    });
}

void AccountsController::Combo_PNDomainCloseUp(int index) {
    if (index < 0 || index >= int(m_st.ListImap.size()))
        return;
    const AListImap& e = *m_st.ListImap[index];
    m_g.Edit_PNHostIMAP->setText(e.UrlImap);
    m_g.Spin_PNPortIMAP->setValue(e.PortImap);
}

bool AccountsController::ListView_EmDragOver(const QObject* source) const {
    return source && source == m_g.ListView_Em;
}

void AccountsController::ListView_EmDragDrop(const QPoint& viewportPos) {
    guarded([&] {
        const QModelIndex at = m_g.ListView_Em->indexAt(viewportPos);
        if (m_editor.Peremestit(vybrannayaStroka(), at.isValid() ? at.row() : -1))
            model()->refresh();
    });
}

bool AccountsController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_g.ListView_Em->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (ListView_EmDragOver(e->source())) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!ListView_EmDragOver(e->source())) {
            e->ignore();
            return true;
        }
        ListView_EmDragDrop(e->position().toPoint());
        // Accepted as a copy so the view does not try to remove the dragged row afterwards.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
