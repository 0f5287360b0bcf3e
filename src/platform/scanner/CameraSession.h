#pragma once

#include "platform/ui/ScannerModule.h"

#include <QObject>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

namespace platform {

// The default camera feeding its frames, as pictures, to a listener.
class CameraSession final : public QObject, public CameraFeed {
    Q_OBJECT
public:
    explicit CameraSession(CameraFeed::Listener listener);
    ~CameraSession() override;

    bool isActive() const override;

private:
    void frameArrived(const QVideoFrame &frame);

    CameraFeed::Listener listener_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
};

} // namespace platform
