#include "platform/scanner/CameraSession.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

namespace {

// The first container the installed encoders can write, MPEG-4 first: the upload converts
// whatever it gets, so any of them serves.
void chooseFormat(QMediaRecorder &recorder)
{
    const QList<QMediaFormat::FileFormat> offered = QMediaFormat().supportedFileFormats(QMediaFormat::Encode);
    for (const QMediaFormat::FileFormat wanted : {QMediaFormat::MPEG4, QMediaFormat::Matroska, QMediaFormat::WebM,
                                                  QMediaFormat::Ogg}) {
        if (offered.contains(wanted)) {
            recorder.setMediaFormat(QMediaFormat(wanted));
            return;
        }
    }
}

} // namespace

CameraSession::CameraSession(CameraFeed::Listener listener)
    : listener_(std::move(listener)), camera_(std::make_unique<QCamera>(QMediaDevices::defaultVideoInput())),
      session_(std::make_unique<QMediaCaptureSession>()), sink_(std::make_unique<QVideoSink>()),
      photos_(std::make_unique<QImageCapture>()), recorder_(std::make_unique<QMediaRecorder>())
{
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    session_->setImageCapture(photos_.get());
    session_->setRecorder(recorder_.get());
    chooseFormat(*recorder_);
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, &CameraSession::frameArrived);
    connect(camera_.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &why) { reportError(why); });
    connect(photos_.get(), &QImageCapture::imageCaptured, this, [this](int, const QImage &photo) {
        if (listener_.captured && !photo.isNull())
            listener_.captured(photo);
    });
    connect(photos_.get(), &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &why) { reportError(why); });
    connect(recorder_.get(), &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString &why) { reportError(why); });
    connect(recorder_.get(), &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
        if (state == QMediaRecorder::StoppedState && listener_.recorded && recorder_->error() == QMediaRecorder::NoError)
            listener_.recorded(recorder_->actualLocation().toLocalFile());
    });
    camera_->start();
}

CameraSession::~CameraSession()
{
    camera_->stop();
    recorder_.reset();
    photos_.reset();
    sink_.reset();
    session_.reset();
    camera_.reset();
}

bool CameraSession::isActive() const { return camera_->isActive(); }

bool CameraSession::capturePhoto()
{
    if (!photos_->isReadyForCapture())
        return false;
    return photos_->capture() >= 0;
}

bool CameraSession::startRecording(const QString &path)
{
    if (!recorder_->isAvailable())
        return false;
    recorder_->setOutputLocation(QUrl::fromLocalFile(path));
    recorder_->record();
    return recorder_->recorderState() != QMediaRecorder::StoppedState || recorder_->error() == QMediaRecorder::NoError;
}

void CameraSession::stopRecording() { recorder_->stop(); }

void CameraSession::reportError(const QString &why)
{
    if (listener_.error)
        listener_.error(why);
}

void CameraSession::frameArrived(const QVideoFrame &frame)
{
    const QImage image = frame.toImage();
    if (listener_.frame && !image.isNull())
        listener_.frame(image);
}

} // namespace platform
