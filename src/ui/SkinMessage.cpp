// The message boxes; see the header.
#include "SkinMessage.h"

#include "PackTexts.h"
#include "Pictures.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString SkinMessage::framed(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString pad(15, QLatin1Char(' '));
    return pad + t + pad;
}

QDialog* SkinMessage::build(const QString& caption, const QString& text, bool question, QWidget* parent) {
    auto* d = new QDialog(parent);
    d->setObjectName(QStringLiteral("SkinMessage"));
    d->setWindowTitle(caption);
    d->setModal(true);
    auto* picture = new QLabel(d);
    picture->setObjectName(QStringLiteral("SkinMessage_Picture"));
    picture->setPixmap(Pictures::messageBox(question ? 1 : 0));
    auto* label = new QLabel(framed(text), d);
    label->setObjectName(QStringLiteral("SkinMessage_Text"));
    label->setTextFormat(Qt::PlainText); // texts carry addresses and file lines, never markup
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout;
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    const PackTexts& t = PackTexts::current();
    auto* buttons = new QDialogButtonBox(d);
    if (question) {
        buttons->addButton(t.yes, QDialogButtonBox::YesRole)->setObjectName(QStringLiteral("SkinMessage_Yes"));
        buttons->addButton(t.no, QDialogButtonBox::NoRole)->setObjectName(QStringLiteral("SkinMessage_No"));
    } else {
        buttons->addButton(t.ok, QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("SkinMessage_Ok"));
    }
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::clicked, d, [d, buttons](QAbstractButton* b) {
        const auto role = buttons->buttonRole(b);
        d->done(role == QDialogButtonBox::YesRole || role == QDialogButtonBox::AcceptRole ? QDialog::Accepted
                                                                                          : QDialog::Rejected);
    });
    auto* v = new QVBoxLayout(d);
    v->addLayout(row);
    v->addWidget(buttons);
    return d;
}

void SkinMessage::SoobVnimanie(const QString& text, bool warning) {
    m_sound.beep(warning ? SystemSound::Kind::Warning : SystemSound::Kind::Information);
    QDialog* d = build(m_state.Vnimanie, text, false, m_parent);
    d->exec();
    delete d;
}

bool SkinMessage::ZaprosDaNet(const QString& text, bool warning) {
    m_sound.beep(warning ? SystemSound::Kind::Warning : SystemSound::Kind::Information);
    QDialog* d = build(m_state.Vnimanie, text, true, m_parent);
    const bool yes = d->exec() == QDialog::Accepted;
    delete d;
    return yes;
}

void SkinMessage::StandZvuk() {
    m_sound.beep(SystemSound::Kind::Information);
}
