// The message boxes; see the header.
#include "SkinMessage.h"

#include "PackTexts.h"
#include "Pictures.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The blanks go around the text as a whole, not around each line: "a\nb" gets fifteen before "a"
// and fifteen after "b".
QString SkinMessage::framed(const QString& text) {
    QString t = text;
    // CRLF pairs must go first. If single CRs were replaced before them, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString pad(15, QLatin1Char(' '));
    return pad + t + pad;
}

namespace {

// The caption, the picture and the framed text above an empty row of buttons.
AnsweredDialog* frame(const QString& caption, const QString& text, int picture, QDialogButtonBox*& buttons,
                      QWidget* parent) {
    // Everything made below ends up owned by the dialog, so deleting it frees the label, picture
    // and buttons too. The caller receives the empty button box through the reference and must
    // fill it and connect it.
    auto* d = new AnsweredDialog(parent);
    d->setObjectName(QStringLiteral("SkinMessage"));
    d->setWindowTitle(caption);
    d->setModal(true);
    auto* pictureLabel = new QLabel(d);
    pictureLabel->setObjectName(QStringLiteral("SkinMessage_Picture"));
    pictureLabel->setPixmap(Pictures::messageBox(picture));
    auto* label = new QLabel(SkinMessage::framed(text), d);
    label->setObjectName(QStringLiteral("SkinMessage_Text"));
    label->setTextFormat(Qt::PlainText); // texts carry addresses and file lines, never markup
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout;
    row->addWidget(pictureLabel, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    buttons = new QDialogButtonBox(d);
    buttons->setCenterButtons(true);
    auto* v = new QVBoxLayout(d);
    v->addLayout(row);
    v->addWidget(buttons);
    return d;
}

} // namespace

// Picture 1 goes with a question and picture 0 with a plain message. The caller runs the box and
// deletes it.
AnsweredDialog* SkinMessage::build(const QString& caption, const QString& text, bool question, QWidget* parent) {
    QDialogButtonBox* buttons = nullptr;
    AnsweredDialog* d = frame(caption, text, question ? 1 : 0, buttons, parent);
    const PackTexts& t = PackTexts::current();
    if (question) {
        buttons->addButton(t.yes, QDialogButtonBox::YesRole)->setObjectName(QStringLiteral("SkinMessage_Yes"));
        buttons->addButton(t.no, QDialogButtonBox::NoRole)->setObjectName(QStringLiteral("SkinMessage_No"));
    } else {
        buttons->addButton(t.ok, QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("SkinMessage_Ok"));
    }
    // The button box's accepted and rejected signals are left unconnected, so this handler alone
    // turns a button press into a result: Yes and OK end the box with Accepted, No with Rejected.
    QObject::connect(buttons, &QDialogButtonBox::clicked, d, [d, buttons](QAbstractButton* b) {
        const auto role = buttons->buttonRole(b);
        d->done(role == QDialogButtonBox::YesRole || role == QDialogButtonBox::AcceptRole ? QDialog::Accepted
                                                                                          : QDialog::Rejected);
    });
    return d;
}

AnsweredDialog* SkinMessage::buildSaveQuestion(const QString& caption, const SaveQuestion& q, QWidget* parent) {
    QDialogButtonBox* buttons = nullptr;
    AnsweredDialog* d = frame(caption, q.text, 1, buttons, parent);
    // The text is held by reference, which is enough because the array is used up before this
    // method returns, while the question is still alive.
    struct Choice {
        const QString& text;
        const char* name;
        int code;
    };
    const Choice choices[] = {{q.save, "SkinMessage_Save", kSave},
                              {q.discard, "SkinMessage_Discard", kDiscard},
                              {q.stay, "SkinMessage_Stay", kStay}};
    for (const Choice& c : choices) {
        // ActionRole makes the button box emit neither accepted nor rejected, so a button ends the
        // dialog only through its own code below.
        QPushButton* b = buttons->addButton(c.text, QDialogButtonBox::ActionRole);
        b->setObjectName(QLatin1String(c.name));
        // The code is captured by value because the loop's choice no longer exists when the button
        // is clicked.
        QObject::connect(b, &QPushButton::clicked, d, [d, code = c.code] { d->done(code); });
    }
    return d;
}

void SkinMessage::SoobVnimanie(const QString& text, bool warning) {
    m_sound.beep(warning ? SystemSound::Kind::Warning : SystemSound::Kind::Information);
    QDialog* d = build(m_state.Vnimanie, text, false, m_parent);
    d->exec();
    // The box has a parent that would otherwise keep it until its own end, so each call deletes
    // the box it built.
    delete d;
}

bool SkinMessage::ZaprosDaNet(const QString& text, bool warning) {
    m_sound.beep(warning ? SystemSound::Kind::Warning : SystemSound::Kind::Information);
    QDialog* d = build(m_state.Vnimanie, text, true, m_parent);
    // Just Accepted counts as yes. Closing the box without pressing Yes gives Rejected and so
    // means no.
    const bool yes = d->exec() == QDialog::Accepted;
    delete d;
    return yes;
}

SaveAnswer SkinMessage::askSaveChanges(const SaveQuestion& question) {
    m_sound.beep(SystemSound::Kind::Warning);
    AnsweredDialog* d = buildSaveQuestion(m_state.Vnimanie, question, m_parent);
    // An empty result stays apart from "stay": the caller gets NoAnswer and can tell that no
    // choice was made.
    const std::optional<int> code = d->execAnswer();
    delete d;
    if (!code)
        return SaveAnswer::NoAnswer;
    switch (*code) {
    case kSave:
        return SaveAnswer::Save;
    case kDiscard:
        return SaveAnswer::Discard;
    // kStay is 0, the same as Rejected, and lands here together with any code other than 2 or 3,
    // so an unexpected result never saves or discards.
    default:
        return SaveAnswer::Stay;
    }
}

void SkinMessage::StandZvuk() {
    m_sound.beep(SystemSound::Kind::Information);
}
