#pragma once

#include "platform/ui/CameraCapture.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QLabel;
class QPushButton;

namespace platform {

class CameraFeed;

// The modal camera screen: the camera's live picture, a button that takes a photo, one that
// starts and stops a video, and one that cancels. It answers once, through onDone, as it
// closes. Its pictures come from the scanner module's camera (startCamera), or from whoever
// hands them to showFrame; without a camera that takes photos, the photo is the picture shown.
class CameraScreen : public QDialog {
    Q_OBJECT
public:
    explicit CameraScreen(const CameraCapture::Texts &texts, QWidget *parent = nullptr);
    ~CameraScreen() override;

    CameraCapture::Done onDone;

    // Starts the default camera of the scanner module; false without one.
    bool startCamera();
    // The live picture.
    void showFrame(const QImage &frame);

    QPushButton *takePhotoButton() const { return takePhoto_; }
    QPushButton *recordButton() const { return record_; }
    QPushButton *cancelButton() const { return cancel_; }
    bool isRecording() const { return recording_; }

protected:
    void done(int result) override;

private:
    void takePhoto();
    void toggleRecording();
    void finish(const std::optional<CameraCapture::Captured> &captured);

    CameraCapture::Texts texts_;
    QLabel *preview_;
    QPushButton *takePhoto_;
    QPushButton *record_;
    QPushButton *cancel_;
    std::unique_ptr<CameraFeed> camera_;
    QImage lastFrame_;
    bool recording_ = false;
    bool answered_ = false;
};

} // namespace platform
