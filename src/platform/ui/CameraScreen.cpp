#include "platform/ui/CameraScreen.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Services.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/QrCodeReader.h"
#include "platform/ui/ScannerModule.h"
#include "platform/ui/Style.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

QPushButton *cameraScreenButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setMinimumHeight(44);
    return made;
}

// A new file for a recording in the app's temporary folder, without an ending: the recorder
// adds the one of the format it writes.
QString recordingPath()
{
    const AppPaths *paths = Services::current().paths;
    const QString folder = paths ? paths->tempDir() : QDir::tempPath();
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder)
        .filePath(QStringLiteral("camera-%1").arg(QDateTime::currentMSecsSinceEpoch()));
}

} // namespace

CameraScreen::CameraScreen(const CameraCapture::Texts &texts, QWidget *parent)
    : QDialog(parent), texts_(texts), preview_(new QLabel(this)),
      takePhoto_(cameraScreenButton(QStringLiteral("takePhoto"), texts.takePhoto, this)),
      record_(cameraScreenButton(QStringLiteral("recordVideo"), texts.recordVideo, this)),
      cancel_(cameraScreenButton(QStringLiteral("cancel"), texts.cancel, this))
{
    setObjectName(QStringLiteral("cameraScreen"));
    setWindowTitle(texts.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    resize(parent ? parent->window()->size() : QSize(390, 700));
    setStyleSheet(QStringLiteral("#cameraScreen { background: black; }"));

    preview_->setObjectName(QStringLiteral("cameraPreview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(240, 240);
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Until the first picture arrives the screen shows what it is for.
    preview_->setPixmap(IconGlyphs::pixmap(QStringLiteral("camera"), QSize(96, 96),
                                           NamedColors::color(QStringLiteral("DescriptionTextColor"))));
    preview_->setAccessibleName(texts.title);

    Style::setRole(takePhoto_, Style::Role::Primary);
    Style::setRole(record_, Style::Role::Secondary);
    Style::setRole(cancel_, Style::Role::Secondary);
    takePhoto_->setDefault(true);
    // Nothing to record from until a camera runs.
    record_->setEnabled(false);

    // One above the other: each keeps its whole text in every language at a phone's width.
    auto *answers = new QVBoxLayout;
    answers->setSpacing(8);
    answers->addWidget(takePhoto_);
    answers->addWidget(record_);
    answers->addWidget(cancel_);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::screenMargin / 2, Style::screenMargin / 2, Style::screenMargin / 2,
                               Style::screenMargin / 2);
    column->addWidget(preview_, 1);
    column->addLayout(answers);

    connect(takePhoto_, &QPushButton::clicked, this, &CameraScreen::takePhoto);
    connect(record_, &QPushButton::clicked, this, &CameraScreen::toggleRecording);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CameraScreen::~CameraScreen() = default;

bool CameraScreen::startCamera()
{
    ScannerModule *scanner = QrCodeReader::module();
    if (camera_ || !scanner)
        return bool(camera_);
    CameraFeed::Listener listener;
    // The feed lives no longer than this screen: every answer arrives while it stands.
    listener.frame = [this](const QImage &frame) { showFrame(frame); };
    listener.captured = [this](const QImage &photo) { finish(CameraCapture::Captured{photo, QString()}); };
    listener.recorded = [this](const QString &path) {
        recording_ = false;
        if (!path.isEmpty())
            finish(CameraCapture::Captured{QImage(), path});
    };
    listener.error = [this](const QString &) {
        recording_ = false;
        record_->setText(texts_.recordVideo);
        takePhoto_->setEnabled(true);
    };
    camera_.reset(scanner->startCamera(std::move(listener)));
    record_->setEnabled(bool(camera_));
    return bool(camera_);
}

void CameraScreen::showFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    lastFrame_ = frame;
    preview_->setPixmap(QPixmap::fromImage(frame).scaled(preview_->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
}

void CameraScreen::takePhoto()
{
    if (recording_)
        return;
    // The camera's own photo is full size; it reports it when taken.
    if (camera_ && camera_->capturePhoto()) {
        takePhoto_->setEnabled(false);
        return;
    }
    if (!lastFrame_.isNull())
        finish(CameraCapture::Captured{lastFrame_, QString()});
}

void CameraScreen::toggleRecording()
{
    if (!camera_)
        return;
    if (recording_) {
        // The file is closed later; recorded answers then.
        record_->setEnabled(false);
        camera_->stopRecording();
        return;
    }
    if (!camera_->startRecording(recordingPath()))
        return;
    recording_ = true;
    record_->setText(texts_.stopRecording);
    takePhoto_->setEnabled(false);
}

void CameraScreen::finish(const std::optional<CameraCapture::Captured> &captured)
{
    if (answered_)
        return;
    answered_ = true;
    // The camera stops with the screen, after this call: the answer may come from inside
    // one of its own signals.
    CameraCapture::Done answer = std::move(onDone);
    if (captured)
        accept();
    else
        QDialog::done(Rejected);
    if (answer)
        answer(captured);
}

void CameraScreen::done(int result)
{
    // Closed by Escape, the window or cancel: a cancellation, answered once.
    if (!answered_ && result == Rejected) {
        finish(std::nullopt);
        return;
    }
    QDialog::done(result);
}

} // namespace platform
