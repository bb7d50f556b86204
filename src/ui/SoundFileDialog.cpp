// The sound and language file dialogs as widgets; the rules of what their answers mean live in
// FileChoice.
#include "SoundFileDialog.h"

#include "TThread_Zvuk.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>
#include <QThread>

// Two file pickers that turn what the user did into a FileDialogOutcome. run() sets up the sound
// dialog from a FileDialogStart, executes it modally and reads path, size and view back while the
// dialog object still exists. Its play button hands the selected path to m_player, which is the
// caller's function or, when that is empty, playAndWait. runLanguageDialog does the same with a
// plain QFileDialog.
SoundFileDialog::SoundFileDialog(QWidget* parent, const FileDialogStart& start, Player play)
    : QFileDialog(parent), m_player(play ? std::move(play) : Player(&SoundFileDialog::playAndWait)) {
    setObjectName(QStringLiteral("OpenSoundDialog"));
    // Set before the other properties, because Qt builds its own widgets on this choice, and the
    // button below needs their layout.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setWindowTitle(QStringLiteral("Открыть фаил звука"));
    setNameFilters({QStringLiteral("Звук (*.wav)"), QStringLiteral("All files (*)")});
    selectNameFilter(nameFilters().constFirst());
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setDirectory(start.folder);
    if (!start.fileName.isEmpty())
        selectFile(start.fileName);
    setViewMode(start.detailView ? QFileDialog::Detail : QFileDialog::List);
    // A width or height of zero or less leaves Qt's own size.
    if (start.width > 0 && start.height > 0)
        resize(start.width, start.height);

    m_play = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QString(), this);
    m_play->setObjectName(QStringLiteral("OpenSoundDialogPlayButton"));
    m_play->setAccessibleName(QStringLiteral("Play"));
    // rowCount() is one past the last row: with rows 0 to 3 in use the button goes into a new row
    // 4.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_play, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
    connect(m_play, &QPushButton::clicked, this, &SoundFileDialog::OpenSoundDialogPlayButtonClick);
}

void SoundFileDialog::OpenSoundDialogPlayButtonClick() {
    // value(0) gives an empty string when nothing is selected; folders and names that don't exist
    // fail isFile().
    const QString path = selectedFiles().value(0);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !m_player)
        return;
    // The default player keeps handling events, so without this a second click would start another
    // playback inside the first.
    m_play->setEnabled(false);
    m_player(path);
    m_play->setEnabled(true);
}

void SoundFileDialog::playAndWait(const QString& path) {
    QEventLoop loop;
    QThread* worker = QThread::create([path] { TThread_Zvuk::play(path); });
    // The signal comes from the worker's thread and is therefore queued to this one, so a sound
    // that ends before exec() still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended, and deleting a QThread that
    // still runs aborts the program.
    worker->wait();
    delete worker;
}

FileDialogOutcome SoundFileDialog::run(QWidget* parent, const FileDialogStart& start, Player play) {
    SoundFileDialog dlg(parent, start, std::move(play));
    FileDialogOutcome out;
    out.chosen = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    if (out.chosen)
        out.path = dlg.selectedFiles().constFirst();
    // Read after a cancel too, so a changed size or view is reported even when no file was chosen.
    out.width = dlg.width();
    out.height = dlg.height();
    out.detailView = dlg.viewMode() == QFileDialog::Detail;
    return out;
}

FileDialogOutcome runLanguageDialog(QWidget* parent, const FileDialogStart& start, const QString& title) {
    QFileDialog dlg(parent, title, start.folder);
    dlg.setObjectName(QStringLiteral("OpenDialog"));
    dlg.setNameFilters({QStringLiteral("Language (*.lng)"), QStringLiteral("All files (*)")});
    dlg.selectNameFilter(dlg.nameFilters().constFirst());
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!start.fileName.isEmpty())
        dlg.selectFile(start.fileName);
    // Just chosen and path are filled in here; the size and view fields keep their defaults.
    FileDialogOutcome out;
    out.chosen = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    if (out.chosen)
        out.path = dlg.selectedFiles().constFirst();
    return out;
}
