#pragma once

#include "platform/ui/ScannerModule.h"

#include <QObject>

#include <memory>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QMediaRecorder;
class QVideoSink;
class QVideoFrame;

namespace platform {

// The default camera feeding its frames, as pictures, to a listener; it takes photos and
// records videos on request.
class CameraSession final : public QObject, public CameraFeed {
    Q_OBJECT
public:
    explicit CameraSession(CameraFeed::Listener listener);
    ~CameraSession() override;

    bool isActive() const override;
    bool capturePhoto() override;
    bool startRecording(const QString &path) override;
    void stopRecording() override;

private:
    void frameArrived(const QVideoFrame &frame);
    void reportError(const QString &why);

    CameraFeed::Listener listener_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QImageCapture> photos_;
    std::unique_ptr<QMediaRecorder> recorder_;
};

} // namespace platform
