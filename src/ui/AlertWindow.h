// The pop-up alert window (AdvAlertWindow1): a small always-on-top window at the bottom right of
// the screen holding a stack of messages, one shown at a time, with previous / next / delete /
// close buttons and the position "%d из %d". Messages are a small HTML subset (bold, line break,
// paragraphs, centred or not); any other markup is shown as plain text, so a letter's sender or
// subject can never inject links, pictures or layout. Messages stay until deleted or cleared.
#pragma once

#include "AlertView.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;
class QFrame;

// The allowed subset of HTML, turned into rich text the label can show safely.
QString RenderAlertHtml(const QString& html);

class AlertWindow : public QWidget, public AlertView {
    Q_OBJECT
public:
    explicit AlertWindow(QWidget* parent = nullptr);

    // AlertView
    void addMessage(const QString& html) override;
    void clearMessages() override;
    int count() const override { return int(m_messages.size()); }
    int currentIndex() const override { return m_current; }
    void setCurrentIndex(int index) override;
    void showAlert() override;
    void hideAlert() override;
    bool isAlertVisible() const override { return isVisible(); }

    QString message(int index) const { return m_messages.value(index); }
    QString positionText() const;
    void setStyleByName(const QString& style); // the colour styles of the skins
    QString styleName() const { return m_style; }
    void setAlertSize(QSize size);
    void setDisplayTime(int ms) { m_displayTimeMs = ms; } // kept; automatic hiding is off
    int displayTime() const { return m_displayTimeMs; }

    QToolButton* previousButton() const { return m_prev; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* messageLabel() const { return m_text; }

    static constexpr int kOpacity = 200; // of 255

Q_SIGNALS:
    void messageClicked(int index);
    void closeClicked();
    void messageDeleted(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void deleteCurrent();
    void refresh();
    void placeBottomRight();

    QStringList m_messages;
    int m_current = -1;
    QString m_style;
    int m_displayTimeMs = 60000;
    QFrame* m_header;
    QLabel* m_position;
    QLabel* m_text;
    QToolButton* m_prev;
    QToolButton* m_next;
    QToolButton* m_delete;
    QToolButton* m_close;
};
