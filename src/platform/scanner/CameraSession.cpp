#include "platform/scanner/CameraSession.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

CameraSession::CameraSession(CameraFeed::Listener listener)
    : listener_(std::move(listener)), camera_(std::make_unique<QCamera>(QMediaDevices::defaultVideoInput())),
      session_(std::make_unique<QMediaCaptureSession>()), sink_(std::make_unique<QVideoSink>())
{
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, &CameraSession::frameArrived);
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &why) {
        if (listener_.error)
            listener_.error(why);
    });
    camera_->start();
}

CameraSession::~CameraSession()
{
    camera_->stop();
    sink_.reset();
    session_.reset();
    camera_.reset();
}

bool CameraSession::isActive() const { return camera_->isActive(); }

void CameraSession::frameArrived(const QVideoFrame &frame)
{
    const QImage image = frame.toImage();
    if (listener_.frame && !image.isNull())
        listener_.frame(image);
}

} // namespace platform
