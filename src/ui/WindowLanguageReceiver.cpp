// The window's receiver of language texts; see the header. A target that the window does not
// have is skipped: the other targets of the line still get their texts. A language file is text
// from anywhere, so every line is shown as plain text, never interpreted as markup.
#include "WindowLanguageReceiver.h"

#include "PackTexts.h"
#include "PassDialog.h"
#include "ToolkitTranslations.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

void WindowLanguageReceiver::applyText(const LanguageTarget& target, const QString& text) {
    switch (target.kind) {
    case LanguageTargetKind::PasswordTitle:
        m_password.setWindowTitle(text);
        return;
    case LanguageTargetKind::PasswordLabel:
        m_password.setLabel(text);
        return;
    case LanguageTargetKind::TabCaption: {
        QWidget* page = m_root.findChild<QWidget*>(target.object);
        const int i = page ? m_pages.indexOf(page) : -1;
        if (i >= 0)
            m_pages.setTabText(i, text);
        return;
    }
    case LanguageTargetKind::Header:
        if (auto* view = m_root.findChild<QAbstractItemView*>(target.object); view && view->model())
            view->model()->setHeaderData(target.column, Qt::Horizontal, text);
        return;
    case LanguageTargetKind::Hint:
        if (auto* w = m_root.findChild<QWidget*>(target.object))
            w->setToolTip(Widgets::plainToolTip(text));
        return;
    case LanguageTargetKind::Caption:
        break;
    }
    QObject* o = m_root.findChild<QObject*>(target.object);
    if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        g->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setText(text);
}

void WindowLanguageReceiver::setToolkitTexts(bool russian) {
    PackTexts::setRussian(russian);
    // Qt's own texts go with them: the built-in language's catalog, or Qt's defaults when a
    // language file is in use.
    ToolkitTranslations::use(russian ? m_lang : -1);
}
