// The alert window; see the header.
#include "AlertWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Shows one message out of a list and lets the user step through, delete or click it. m_current is
// the index of the shown message and is -1 exactly when the list is empty. Each change to the list
// or the index ends in refresh, which rewrites the position, the text and the button states
// together. Message text passes through RenderAlertHtml on its way to the label, while the list
// keeps it as it was given. The owner learns of clicks, deletions and closing through signals.
QString RenderAlertHtml(const QString& html) {
    // One tag at a time: the subset (bold, line break, paragraphs, the full-width block that holds a
    // centred line) is kept, everything else becomes visible text.
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    // The whole tag has to match, so an extra attribute is enough to make it visible text: p with
    // align=center is kept, b with a class attribute is not.
    static const QRegularExpression allowed(
        QStringLiteral(R"(^<\s*(/?\s*b|br\s*/?|/\s*p|p(\s+align\s*=\s*["']?(center|left|right)["']?)?)"
                       R"(|/\s*div|div(\s+width\s*=\s*["']?100%["']?)?)\s*>$)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype pos = 0;
    auto text = [&](QStringView t) {
        // Entities stay (a composer may have escaped its texts); lone markup characters are shown.
        for (QChar c : t) {
            if (c == QLatin1Char('<'))
                out += QStringLiteral("&lt;");
            else if (c == QLatin1Char('>'))
                out += QStringLiteral("&gt;");
            else
                out += c;
        }
    };
    // Qt starts a new line after a closing block and then another one for a following line break,
    // where a browser would not; the first break after a block is dropped, so that a reminder's
    // date, its breaks and its text fit the window as they were meant to.
    static const QRegularExpression blockEnd(QStringLiteral(R"(^<\s*/\s*(p|div)\s*>$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineBreak(QStringLiteral(R"(^<\s*br\s*/?\s*>$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // True while the last tag kept was a closing p or div and nothing but blank text has followed
    // it.
    bool afterBlock = false;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QStringView between = QStringView(html).mid(pos, m.capturedStart() - pos);
        text(between);
        // Spaces or line ends between a closing block and a break do not count as content, so that
        // break is still dropped.
        if (!between.trimmed().isEmpty())
            afterBlock = false;
        const QString t = m.captured();
        if (!allowed.match(t).hasMatch()) {
            text(t);
            afterBlock = false;
        } else if (afterBlock && lineBreak.match(t).hasMatch()) {
            // Clearing the flag limits the drop to one break: a closing p followed by two breaks
            // and a text keeps the second break.
            afterBlock = false;
        } else {
            out += t;
            afterBlock = blockEnd.match(t).hasMatch();
        }
        pos = m.capturedEnd();
    }
    // The rest after the last tag, or the whole input when it holds no tag. A lone opening
    // bracket, as in "2 < 3", also ends up here and is escaped.
    text(QStringView(html).mid(pos));
    return out;
}

namespace {

struct AlertColours {
    const char* header;
    const char* headerText;
    const char* body;
    const char* border;
};

// Picks the colours by the exact style name, case included; an unknown name gets the Terminal
// colours instead of failing.
AlertColours colours(const QString& style) {
    if (style == QLatin1String("Office 2007 Luna"))
        return {"#c4dbf6", "#15428b", "#e3efff", "#6593cf"};
    if (style == QLatin1String("Office 2010 Black"))
        return {"#4b4b4b", "#ffffff", "#e9e9e9", "#2b2b2b"};
    if (style == QLatin1String("Office 2010 Silver"))
        return {"#dfe3e8", "#3b3b3b", "#f5f6f7", "#a5acb5"};
    if (style == QLatin1String("Office 2010 Blue"))
        return {"#c9d9ee", "#1e395b", "#eef3fa", "#8ba0bc"};
    if (style == QLatin1String("Office 2013 White"))
        return {"#ffffff", "#444444", "#ffffff", "#c6c6c6"};
    if (style == QLatin1String("Windows 7"))
        return {"#b9d1ea", "#1e3287", "#f0f6fd", "#7a96bd"};
    if (style == QLatin1String("Windows 8"))
        return {"#2672ec", "#ffffff", "#f6f6f6", "#2672ec"};
    return {"#1b1b1b", "#3fff3f", "#f4f4f4", "#000000"}; // Terminal
}

// Makes a flat header button. The parent must not be null, since its style supplies the icon; the
// button takes no keyboard focus when clicked.
QToolButton* tool(const QString& name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

AlertWindow::AlertWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("AdvAlertWindow1"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The alert never takes the focus, so it is never the active window; Qt shows hints only over
    // active windows unless told otherwise, and the buttons' hints are the only words they have.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowOpacity(kOpacity / 255.0);
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("AlertHeader"));
    m_position = new QLabel(m_header);
    m_position->setObjectName(QStringLiteral("AlertPosition"));
    m_prev = tool(QStringLiteral("AlertPrevious"), QStyle::SP_ArrowLeft, QStringLiteral("Предыдущее"), m_header);
    m_next = tool(QStringLiteral("AlertNext"), QStyle::SP_ArrowRight, QStringLiteral("Следующее"), m_header);
    m_delete = tool(QStringLiteral("AlertDelete"), QStyle::SP_TrashIcon, QStringLiteral("Удалить"), m_header);
    m_close = tool(QStringLiteral("AlertClose"), QStyle::SP_TitleBarCloseButton, QStringLiteral("Закрыть"), m_header);
    auto* h = new QHBoxLayout(m_header);
    h->setContentsMargins(6, 2, 2, 2);
    h->addWidget(m_position);
    h->addStretch();
    h->addWidget(m_prev);
    h->addWidget(m_next);
    h->addWidget(m_delete);
    h->addWidget(m_close);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("AlertMessage"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setOpenExternalLinks(false);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->setCursor(Qt::PointingHandCursor);
    // The label has no click signal of its own, so eventFilter turns a mouse release on it into
    // messageClicked.
    m_text->installEventFilter(this);
    QFont f = m_text->font();
    f.setPixelSize(13);
    m_text->setFont(f);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_text);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);
    v->addWidget(m_header);
    v->addWidget(scroll, 1);

    // The index needs no check here, because setCurrentIndex ignores one outside the list.
    connect(m_prev, &QToolButton::clicked, this, [this] { setCurrentIndex(m_current - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentIndex(m_current + 1); });
    connect(m_delete, &QToolButton::clicked, this, &AlertWindow::deleteCurrent);
    connect(m_close, &QToolButton::clicked, this, [this] {
        hide();
        Q_EMIT closeClicked();
    });
    setStyleByName(QStringLiteral("Terminal"));
    setAlertSize(QSize(400, 120));
    // Needs the label, the position and the buttons to exist; with no messages yet it blanks the
    // texts and disables previous, next and delete.
    refresh();
}

// A new message goes to the end and does not replace the one being read; only the first one is
// shown at once. The window is not opened here, that takes showAlert.
void AlertWindow::addMessage(const QString& html) {
    m_messages.append(html);
    if (m_current < 0)
        m_current = 0;
    refresh();
}

// Unlike deleteCurrent, this emits no messageDeleted for the messages it drops.
void AlertWindow::clearMessages() {
    m_messages.clear();
    m_current = -1;
    refresh();
    hide(); // an empty frame has nothing to show or to click
}

// An index outside the list leaves the shown message as it is, so -1 cannot be used to clear the
// window.
void AlertWindow::setCurrentIndex(int index) {
    if (index < 0 || index >= m_messages.size())
        return;
    m_current = index;
    refresh();
}

void AlertWindow::showAlert() {
    if (m_messages.isEmpty())
        return;
    placeBottomRight();
    show();
    raise();
}

void AlertWindow::hideAlert() {
    hide();
}

// Counts from one: index 0 of three messages gives "1 из 3". For an empty list it would give "0 из
// 0", which refresh replaces with a blank label.
QString AlertWindow::positionText() const {
    return QString::asprintf("%d из %d", m_current + 1, int(m_messages.size()));
}

// The rules find their widgets by the object names set in the constructor, so a renamed widget
// loses its colours. The name is stored even when colours falls back to Terminal.
void AlertWindow::setStyleByName(const QString& style) {
    m_style = style;
    const AlertColours c = colours(style);
    setStyleSheet(
        QStringLiteral("#AdvAlertWindow1 { background: %3; border: 1px solid %4; }"
                       "#AlertHeader { background: %1; }"
                       "#AlertPosition { color: %2; }"
                       "#AlertMessage { background: %3; color: black; padding: 6px; }"
                       "QScrollArea, QScrollArea > QWidget > QWidget { background: %3; }")
            .arg(QLatin1String(c.header), QLatin1String(c.headerText), QLatin1String(c.body), QLatin1String(c.border)));
}

// The position is worked out from the size, so a visible window has to be moved again to stay in
// its corner. A hidden one is placed when it is shown.
void AlertWindow::setAlertSize(QSize size) {
    setFixedSize(size);
    if (isVisible())
        placeBottomRight();
}

bool AlertWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::MouseButtonRelease && m_current >= 0) {
        Q_EMIT messageClicked(m_current);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Places the window on each showing, also when show is called directly, as the usable screen area
// may have changed meanwhile.
void AlertWindow::showEvent(QShowEvent* e) {
    placeBottomRight();
    QWidget::showEvent(e);
}

void AlertWindow::deleteCurrent() {
    if (m_current < 0 || m_current >= m_messages.size())
        return;
    const int removed = m_current;
    m_messages.removeAt(removed);
    // The index stays, so the following message moves into view; after the last one is deleted,
    // the one before it is shown. With three messages and index 2, two remain and the index
    // becomes 1.
    m_current = m_messages.isEmpty() ? -1 : qMin(removed, int(m_messages.size()) - 1);
    refresh();
    // Sent after the list and the display are updated, with the index the message had before. The
    // list is tested again afterwards because a connected slot may have added a message.
    Q_EMIT messageDeleted(removed);
    if (m_messages.isEmpty())
        hide();
}

void AlertWindow::refresh() {
    m_position->setText(m_messages.isEmpty() ? QString() : positionText());
    // Rich text gives paragraphs a margin of a whole line above and below; a reminder's three
    // centred lines would then not fit the small window, so the margins go.
    static const QString kNoMargins = QStringLiteral("<style>p, div { margin-top: 0px; margin-bottom: 0px; }</style>");
    m_text->setText(m_current >= 0 ? kNoMargins + RenderAlertHtml(m_messages.at(m_current)) : QString());
    m_prev->setEnabled(m_current > 0);
    m_next->setEnabled(m_current >= 0 && m_current + 1 < m_messages.size());
    m_delete->setEnabled(m_current >= 0);
}

// Without a primary screen the window stays where it is. The available area leaves out the
// taskbar.
void AlertWindow::placeBottomRight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // QRect's right and bottom are the last pixels inside, hence the + 1: with an area 1920 wide
    // from 0, right is 1919 and a window of 400 starts at 1520.
    move(area.right() - width() + 1, area.bottom() - height() + 1);
}
