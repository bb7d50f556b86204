// The account group's handlers; see AccountsController.h.
#include "AccountsController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>

#include <exception>

namespace {
constexpr int kDomainRows = 23;  // rows of the domain drop-down list
constexpr int kPortMax = 99999;
constexpr int kPortDefault = 993;

QHeaderView* headerOf(QAbstractItemView* view) {
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}
}  // namespace

AccountsController::AccountsController(AppState& st, UserDialogs& dialogs, Shell& shell, const AccountsWidgets& w,
                                       QObject* parent)
    : QObject(parent), m_st(st), m_dialogs(dialogs), m_w(w), m_editor(st, dialogs, shell),
      m_model(new EmListModel(st, this)) {
    // The domain box: items only from the directory, in its order, never sorted or added to by typing.
    QComboBox* combo = m_w.Combo_PNDomain;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(kDomainRows);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    connect(combo, &QComboBox::activated, this, &AccountsController::Combo_PNDomainCloseUp);

    m_w.PasswordEdit_PNParol->setEchoMode(QLineEdit::Password);
    m_w.Spin_PNPortIMAP->setRange(0, kPortMax);
    m_w.Spin_PNPortIMAP->setSingleStep(1);
    m_w.Spin_PNPortIMAP->setValue(kPortDefault);

    QAbstractItemView* view = m_w.ListView_Em;
    view->setModel(m_model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::MoveAction);
    view->viewport()->installEventFilter(this);
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
    }
    if (QHeaderView* header = headerOf(view)) {
        header->setSectionsClickable(true);
        header->setMinimumSectionSize(30);
        header->setStretchLastSection(false);
        const int widths[EmColCount] = {150, 140, 140, 50};
        for (int c = 0; c < EmColCount; ++c)
            header->resizeSection(c, widths[c]);
        connect(header, &QHeaderView::sectionClicked, this, &AccountsController::ListView_EmColumnClick);
    }
    connect(view, &QAbstractItemView::clicked, this, &AccountsController::ListView_EmClick);
    connect(view, &QAbstractItemView::doubleClicked, this, &AccountsController::ListView_EmDblClick);

    connect(m_w.Button_Dobav, &QAbstractButton::clicked, this, &AccountsController::Button_DobavClick);
    connect(m_w.Button_Redakt, &QAbstractButton::clicked, this, &AccountsController::Button_RedaktClick);
    connect(m_w.Button_Udal, &QAbstractButton::clicked, this, &AccountsController::Button_UdalClick);
    obnovitGalochku();
}

void AccountsController::setCheckProvVseSrazu(QCheckBox* box) {
    m_w.Check_ProvVseSrazu = box;
    obnovitGalochku();
}

// Handlers never let an exception into the event loop: it is shown and the command ends.
template <class F>
void AccountsController::guarded(F&& f) {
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
    m_w.Combo_PNDomain->clear();
    QStringList urls;
    urls.reserve(qsizetype(m_st.ListImap.size()));
    for (const auto& e : m_st.ListImap)
        urls << e->Url;
    dobavitDomeny(urls);
}

void AccountsController::dobavitDomeny(const QStringList& urls) {
    QComboBox* combo = m_w.Combo_PNDomain;
    const QString typed = combo->currentText();
    combo->addItems(urls);
    combo->setCurrentIndex(-1);  // adding items must not type the first domain into the field
    combo->setEditText(typed);
}

void AccountsController::obnovitStroki() {
    m_model->obnovitChislo();
    obnovitGalochku();
}

AccountFields AccountsController::polya() const {
    return {m_w.Combo_PNDomain->currentText(), m_w.Edit_UrlVhod->text(),    m_w.Edit_PNLogin->text(),
            m_w.PasswordEdit_PNParol->text(),  m_w.Edit_PNHostIMAP->text(), m_w.Spin_PNPortIMAP->value()};
}

int AccountsController::vybrannayaStroka() const {
    const QModelIndexList rows = m_w.ListView_Em->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void AccountsController::VydelitStroku(int row, bool clearFirst) {
    QAbstractItemView* view = m_w.ListView_Em;
    QItemSelectionModel* sel = view->selectionModel();
    const int n = m_model->rowCount();
    if (clearFirst || n == 0)
        sel->clearSelection();
    if (n > 0) {
        row = std::clamp(row, 0, n - 1);
        const QModelIndex idx = m_model->index(row, 0);
        view->scrollTo(idx);
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->viewport()->update();
        view->setFocus();
    }
    obnovitGalochku();
}

void AccountsController::obnovitGalochku() {
    if (m_w.Check_ProvVseSrazu)
        m_w.Check_ProvVseSrazu->setEnabled(ProvVseSrazuDostupno(m_st));
}

void AccountsController::Button_DobavClick() {
    guarded([&] {
        if (const auto row = m_editor.Dobav(polya())) {
            m_model->obnovitChislo();
            VydelitStroku(*row, true);
        }
    });
}

void AccountsController::Button_RedaktClick() {
    guarded([&] {
        if (const auto row = m_editor.Redakt(polya(), vybrannayaStroka())) {
            m_model->obnovitTeksty();
            VydelitStroku(*row, true);
        }
    });
}

void AccountsController::Button_UdalClick() {
    guarded([&] {
        if (const auto row = m_editor.Udal(polya(), vybrannayaStroka())) {
            m_model->obnovitChislo();
            VydelitStroku(*row, true);
        }
    });
}

void AccountsController::ListView_EmClick() {
    const int i = vybrannayaStroka();
    if (i < 0 || i >= int(m_st.ListEm.size()))
        return;
    const AccountFields f = PolyaIzEm(*m_st.ListEm[i]);
    m_w.Combo_PNDomain->setEditText(f.Domain);
    m_w.Edit_UrlVhod->setText(f.UrlVhod);
    m_w.Edit_PNLogin->setText(f.Login);
    m_w.PasswordEdit_PNParol->setText(f.Parol);
    m_w.Edit_PNHostIMAP->setText(f.HostIMAP);
    m_w.Spin_PNPortIMAP->setValue(f.PortIMAP);
}

void AccountsController::ListView_EmDblClick() {
    guarded([&] { m_editor.OtkrytWebPochtu(vybrannayaStroka()); });
}

void AccountsController::ListView_EmColumnClick(int column) {
    guarded([&] {
        // The highlight stays on its row position, which may now show another account.
        if (m_editor.Sortirovat(column))
            m_model->obnovitTeksty();
    });
}

void AccountsController::Combo_PNDomainCloseUp(int index) {
    if (index < 0 || index >= int(m_st.ListImap.size()))
        return;
    const AListImap& e = *m_st.ListImap[index];
    m_w.Edit_PNHostIMAP->setText(e.UrlImap);
    m_w.Spin_PNPortIMAP->setValue(e.PortImap);
}

bool AccountsController::ListView_EmDragOver(const QObject* source) const {
    return source && source == m_w.ListView_Em;
}

void AccountsController::ListView_EmDragDrop(const QPoint& viewportPos) {
    guarded([&] {
        const QModelIndex at = m_w.ListView_Em->indexAt(viewportPos);
        if (m_editor.Peremestit(vybrannayaStroka(), at.isValid() ? at.row() : -1))
            m_model->obnovitTeksty();
    });
}

bool AccountsController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_w.ListView_Em->viewport())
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
