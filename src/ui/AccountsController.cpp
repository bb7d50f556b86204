// The account group's handlers; see AccountsController.h.
#include "AccountsController.h"

#include "AccountList.h"
#include "AccountsGroup.h"
#include "BrowserSignInField.h"
#include "BrowserSignInMark.h"
#include "CheckFailures.h"
#include "ErrorReport.h"
#include "OAuthTokens.h"

#include <QDropEvent>
#include <QHeaderView>

// The row callbacks hold the state by reference and read ListEm each time they are asked, so the
// state must outlive the list's model. The check-all box may be null and can be handed over later
// through setCheckProvVseSrazu.
AccountsController::AccountsController(AppState& st, UserDialogs& dialogs, Shell& shell, const ErrorReport& errors,
                                       AccountsGroup& group, QCheckBox* checkProvVseSrazu, SignIn signIn)
    : m_st(st), m_errors(errors), m_g(group), m_check(checkProvVseSrazu), m_editor(st, dialogs, shell),
      m_tokens(signIn.tokens),
      m_signIn(std::make_unique<BrowserSignInField>(group, st, signIn.tokens, signIn.browser, signIn.clock, errors)) {
    // The activated signal comes only from a choice by the user, so filling the combo box or
    // setting its text in code does not overwrite the IMAP fields.
    connect(m_g.Combo_PNDomain, &QComboBox::activated, this, &AccountsController::Combo_PNDomainCloseUp);

    VirtualListView* view = m_g.ListView_Em;
    VirtualListModel* rows = view->listModel();
    rows->setRowRecords([&st] { return recordsOf(st.ListEm); });
    // The handlers change ListEm first and tell the model afterwards, so the view may ask for a
    // row that is already gone. Such a row gets an empty text instead of a read past the end.
    rows->setRowText([&st](int row, int column) {
        return row < int(st.ListEm.size()) ? accountColumnText(*st.ListEm[size_t(row)], column) : QString();
    });
    rows->setRowNote(
        [&st](int row) { return row < int(st.ListEm.size()) ? failureTip(st, *st.ListEm[size_t(row)]) : QString(); });
    rows->setRowsDraggable(true);
    // A drag starts when a pressed row is moved; the drop is ours to handle (eventFilter).
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::MoveAction);
    // Drag and drop events of an item view arrive at its viewport, so the filter has to sit there
    // and not on the view.
    view->viewport()->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &AccountsController::ListView_EmColumnClick);
    connect(view, &QAbstractItemView::clicked, this, &AccountsController::ListView_EmClick);
    connect(view, &QAbstractItemView::doubleClicked, this, &AccountsController::ListView_EmDblClick);

    connect(m_g.Button_Dobav, &QAbstractButton::clicked, this, &AccountsController::Button_DobavClick);
    connect(m_g.Button_Redakt, &QAbstractButton::clicked, this, &AccountsController::Button_RedaktClick);
    connect(m_g.Button_Udal, &QAbstractButton::clicked, this, &AccountsController::Button_UdalClick);
    updateCheckAll();
}

// Defined here, where BrowserSignInField is a complete type, as its unique_ptr needs for deletion.
AccountsController::~AccountsController() = default;

VirtualListModel* AccountsController::model() const {
    return m_g.ListView_Em->listModel();
}

void AccountsController::setCheckProvVseSrazu(QCheckBox* box) {
    m_check = box;
    updateCheckAll();
}

// The directory is prepared first because fillDomains reads ListImap.
void AccountsController::fillAtStartup(const HttpsRequest& request, const HttpsGetFn& get) {
    prepareDirectory(m_st, request, get);
    fillDomains();
    resetRows();
}

// Adds the domains in the order of ListImap. Combo_PNDomainCloseUp uses the combo box index
// directly as an index into that list, so sorting or filtering here would pick the wrong server.
void AccountsController::fillDomains() {
    m_g.Combo_PNDomain->clear();
    QStringList urls;
    urls.reserve(qsizetype(m_st.ListImap.size()));
    for (const auto& e : m_st.ListImap)
        urls << e->Url;
    addDomains(urls);
}

void AccountsController::addDomains(const QStringList& urls) {
    QComboBox* combo = m_g.Combo_PNDomain;
    // Saved before the items are added and put back at the end, so an address the user is typing
    // survives new domains.
    const QString typed = combo->currentText();
    combo->addItems(urls);
    combo->setCurrentIndex(-1); // adding items must not type the first domain into the field
    combo->setEditText(typed);
}

void AccountsController::resetRows() {
    model()->resetRows();
    updateCheckAll();
}

// The password comes from m_signIn and not from an edit field, because that object handles both a
// typed password and a browser sign-in.
AccountFields AccountsController::fields() const {
    return {m_g.Combo_PNDomain->currentText(), m_g.Edit_UrlVhod->text(),
            m_g.Edit_PNLogin->text(),          m_signIn->password(),
            m_g.Edit_PNHostIMAP->text(),       m_g.Spin_PNPortIMAP->value()};
}

int AccountsController::selectedRow() const {
    return m_g.ListView_Em->selectedRow();
}

void AccountsController::VydelitStroku(int row, bool clearFirst) {
    // A failure inside the selection does not undo the command that asked for it.
    m_errors.logged("selecting an account row", [&] { m_g.ListView_Em->selectRecordRow(row, clearFirst); });
    updateCheckAll();
}

void AccountsController::updateCheckAll() {
    if (m_check)
        m_check->setEnabled(checkAllAtOnceAvailable(m_st));
}

// When addAccount returns no row, nothing here changes and the fields stay as typed. Otherwise the
// model is synced before the selection, since the new row must exist in the view before it can be
// selected.
void AccountsController::Button_DobavClick() {
    m_errors.shown([&] {
        if (const auto row = m_editor.addAccount(fields())) {
            m_fieldsOf = m_st.ListEm[size_t(*row)]->Id;
            keepSignIn(*m_st.ListEm[size_t(*row)]); // before the new row starts a watcher
            model()->syncRows();
            VydelitStroku(*row, true);
            Q_EMIT accountAdded();
        }
    });
}

void AccountsController::Button_RedaktClick() {
    m_errors.shown([&] {
        const int i = selectedRow();
        if (i < 0 || i >= int(m_st.ListEm.size()))
            return;
        // A copy, not a reference: the edit changes the record, and forgetSignIn needs the old
        // user and host to find the old sign-in.
        const AListEm before = *m_st.ListEm[size_t(i)];
        if (const auto row = m_editor.editAccount(fields(), i)) {
            m_fieldsOf = m_st.ListEm[size_t(*row)]->Id; // an edit gives the record a new identity
            keepSignIn(*m_st.ListEm[size_t(*row)]);
            // Runs when the list already holds the edited record. If user and host are unchanged,
            // forgetSignIn finds the same key there and leaves the sign-in just kept in place.
            forgetSignIn(before);
            model()->refresh();
            VydelitStroku(*row, true);
        }
    });
}

void AccountsController::Button_UdalClick() {
    m_errors.shown([&] {
        const int i = selectedRow();
        if (i < 0 || i >= int(m_st.ListEm.size()))
            return;
        // Copied because the record is gone by the time its sign-in is dropped. The drop has to
        // follow the deletion, or forgetSignIn would find this very account in the list and keep
        // the sign-in.
        const AListEm before = *m_st.ListEm[size_t(i)];
        if (const auto row = m_editor.deleteAccount(fields(), i)) {
            model()->syncRows();
            VydelitStroku(*row, true);
            forgetSignIn(before);
        }
    });
}

// Copies the selected account into the fields and notes its Id in m_fieldsOf, which
// ListView_EmDragDrop later uses to tell whether the fields already belong to the dragged account.
void AccountsController::ListView_EmClick() {
    const int i = selectedRow();
    if (i < 0 || i >= int(m_st.ListEm.size()))
        return;
    const AccountFields f = fieldsFromAccount(*m_st.ListEm[i]);
    m_fieldsOf = m_st.ListEm[i]->Id;
    m_g.Combo_PNDomain->setEditText(f.Domain);
    m_g.Edit_UrlVhod->setText(f.UrlVhod);
    m_g.Edit_PNLogin->setText(f.Login);
    m_g.Edit_PNHostIMAP->setText(f.HostIMAP);
    m_g.Spin_PNPortIMAP->setValue(f.PortIMAP);
    m_signIn->showPassword(f.Parol); // after the user's fields: the sign-in is that user's
}

void AccountsController::ListView_EmDblClick() {
    m_errors.shown([&] { m_editor.openWebMail(selectedRow()); });
}

// The model is synced only when sortBy reports a change; otherwise the rows stay as they are.
void AccountsController::ListView_EmColumnClick(int column) {
    m_errors.shown([&] {
        // The highlight moves with the account it shows.
        if (m_editor.sortBy(column))
            model()->syncRows();
    });
}

void AccountsController::Combo_PNDomainCloseUp(int index) {
    if (index < 0 || index >= int(m_st.ListImap.size()))
        return;
    const AListImap& e = *m_st.ListImap[index];
    m_g.Edit_PNHostIMAP->setText(e.UrlImap);
    m_g.Spin_PNPortIMAP->setValue(e.PortImap);
}

void AccountsController::checkFailuresChanged() {
    model()->refresh();
}

void AccountsController::languageChanged() {
    m_signIn->languageChanged();
}

// Call this after the records have left ListEm. One still in the list would count as a user of its
// own sign-in, which would then not be dropped.
void AccountsController::accountsGone(const std::vector<std::unique_ptr<AListEm>>& gone) {
    for (const auto& em : gone)
        forgetSignIn(*em);
}

// Does nothing when the fields hold no grant for this account, as with a plain password. A failure
// to store it is shown here and goes no further, so the calling handler still updates the list and
// the selection.
void AccountsController::keepSignIn(const AListEm& saved) {
    const std::optional<TokenGrant> grant = m_signIn->grantFor(saved);
    if (!grant)
        return;
    try {
        m_tokens.keep(saved, *grant);
        // Reached only if keep did not throw. After a failure the grant is not marked as kept and
        // signedIn is not sent.
        m_signIn->grantKept();
        Q_EMIT signedIn(saved.Id);
    } catch (const std::exception& e) {
        // The account stays; its check will ask for a new sign-in.
        m_errors.show(QString::fromLocal8Bit(e.what()));
    }
}

// Searches the list as it is now for another account with the same key. With two accounts of one
// user on one host, deleting the first leaves the token and deleting the second drops it.
void AccountsController::forgetSignIn(const AListEm& before) {
    if (!signsInThroughBrowser(before))
        return;
    // Two accounts of one user on one host share the sign-in; it goes with the last of them.
    const QString key = refreshTokenKey(before);
    for (const auto& em : m_st.ListEm)
        if (signsInThroughBrowser(*em) && refreshTokenKey(*em) == key)
            return;
    m_tokens.drop(before);
}

// Accepts only drags that began in this list. For a drag from another program the source is null,
// so it is refused.
bool AccountsController::ListView_EmDragOver(const QObject* source) const {
    return source && source == m_g.ListView_Em;
}

void AccountsController::ListView_EmDragDrop(const QPoint& viewportPos) {
    m_errors.shown([&] {
        const QModelIndex at = m_g.ListView_Em->indexAt(viewportPos);
        // A drop below the last row has no valid index and is passed on as -1. Past the next check
        // the target is used as an index into ListEm, so moveAccount may return true only for a
        // real row.
        const int target = at.isValid() ? at.row() : -1;
        if (!m_editor.moveAccount(selectedRow(), target))
            return;
        // The highlight moves with the dragged account. The press that began the drag chose it
        // as a click does, so the fields show it too, unless they already came from it (and may
        // hold changes the user has typed since).
        model()->syncRows();
        // Compares identities, not row numbers, because the move has just changed the numbers.
        // Reloading the fields of the same account would wipe out what the user has typed.
        if (m_st.ListEm[size_t(target)]->Id != m_fieldsOf)
            ListView_EmClick();
    });
}

// Handles the drag events itself and returns true for them, accepted or not, so the view's own
// drop code does not run on the model. Everything else goes to the base class.
bool AccountsController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_g.ListView_Em->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // One cast serves both cases, since QDragEnterEvent derives from QDragMoveEvent.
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
        // The event was sent to the viewport, so its position is already in the coordinates that
        // indexAt expects.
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
