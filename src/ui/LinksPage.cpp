// The links page; see the header.
#include "LinksPage.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

// Builds a scrolling page from one fixed table, where entry i supplies the button and link of grid
// row i. Clicks on the button, link or description all end in linkClicked(i); the page opens
// nothing itself and leaves the address to whoever receives the signal. The descriptions start
// empty and are filled from outside through Label_NPOpis. They report clicks through
// eventFilter(), since a QLabel has no click signal for plain text.
const std::array<LinksPage::Entry, LinksPage::kEntries>& LinksPage::entries() {
    static const std::array<Entry, kEntries> list = {{
        {QStringLiteral("Lorvu Mail"), QStringLiteral("LorvuMail_help.html")},
        {QStringLiteral("Qt 6"), QStringLiteral("https://www.qt.io/")},
        {QStringLiteral("OpenSSL"), QStringLiteral("https://www.openssl.org/")},
        {QStringLiteral("GMime"), QStringLiteral("https://github.com/jstedfast/gmime")},
        {QStringLiteral("curl"), QStringLiteral("https://curl.se/")},
        {QStringLiteral("libcanberra"), QStringLiteral("https://0pointer.de/lennart/projects/libcanberra/")},
        {QStringLiteral("Dovecot"), QStringLiteral("https://www.dovecot.org/")},
        {QStringLiteral("CMake"), QStringLiteral("https://cmake.org/")},
        {QStringLiteral("Debian"), QStringLiteral("https://www.debian.org/")},
        {QStringLiteral("Sound Theme"),
         QStringLiteral("https://www.freedesktop.org/wiki/Specifications/sound-theme-spec/")},
        {QStringLiteral("RFC 9051"), QStringLiteral("https://www.rfc-editor.org/rfc/rfc9051")},
    }};
    return list;
}

namespace {

// An address as the link shows it: without "https://", and free to wrap after each slash.
QString shownAddress(const QString& address) {
    QString t = address;
    const qsizetype scheme = t.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        t = t.mid(scheme + 3);
    if (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    // The text goes into a rich-text link, hence the escaping. U+200B is a zero-width space, an
    // unseen place where the line may break.
    return t.toHtmlEscaped().replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

} // namespace

LinksPage::LinksPage(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ScrollBox_NNP"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling the contents must fit the width, which is why the labels below
    // wrap.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(this);
    auto* v = new QVBoxLayout(inner);
    m_heading = new QLabel(inner);
    m_heading->setObjectName(QStringLiteral("LinksHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_heading->setFont(bold);
    v->addWidget(m_heading);
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(10);
    v->addLayout(g);
    v->addStretch(1);
    for (int i = 0; i < kEntries; ++i) {
        const Entry& e = entries()[i];
        // Object names count from 1 while the arrays and the signal count from 0: Button_NP1 is
        // entry 0.
        const QString n = QString::number(i + 1);
        auto* b = new QPushButton(e.name, inner);
        b->setObjectName(QStringLiteral("Button_NP") + n);
        b->setMinimumWidth(120);
        auto* link = new QLabel(inner);
        link->setObjectName(QStringLiteral("LinkLabel_NP") + n);
        // The href is a mere placeholder that makes the label emit linkActivated; the real address
        // stays in the table and the tooltip.
        link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(shownAddress(e.address)));
        link->setToolTip(e.address);
        link->setTextFormat(Qt::RichText);
        link->setWordWrap(true);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setCursor(Qt::PointingHandCursor);
        auto* description = new QLabel(inner);
        description->setObjectName(QStringLiteral("Label_NPOpis") + n);
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        description->setCursor(Qt::PointingHandCursor);
        description->installEventFilter(this);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(link);
        texts->addWidget(description);
        g->addWidget(b, i, 0, Qt::AlignTop);
        g->addLayout(texts, i, 1);
        // The index is captured by value, because the loop variable is gone when the click comes.
        connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT linkClicked(i); });
        connect(link, &QLabel::linkActivated, this, [this, i] { Q_EMIT linkClicked(i); });
        Button_NP[i] = b;
        LinkLabel_NP[i] = link;
        Label_NPOpis[i] = description;
    }
    // Spare width goes to the texts, so the buttons stay narrow.
    g->setColumnStretch(1, 1);
    // The scroll area takes ownership of the inner widget, whose layout has to be in place by now.
    setWidget(inner);
}

void LinksPage::setHeading(const QString& text) {
    if (!text.isEmpty())
        m_heading->setText(text);
}

// A release of any mouse button on a description counts as a click and is consumed. Everything
// else must reach the base class, because QScrollArea also filters its inner widget's events to
// follow size changes.
bool LinksPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < kEntries; ++i)
            if (watched == Label_NPOpis[i]) {
                Q_EMIT linkClicked(i);
                return true;
            }
    return QScrollArea::eventFilter(watched, event);
}
