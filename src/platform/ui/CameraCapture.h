#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

// Where the user takes a photo or records a video to attach. The camera screen on the
// scanner module by default (loaded the first time a camera is asked for); a test installs
// its own, which says whether there is a camera and hands back a capture or a cancellation
// without showing anything.
class CameraCapture {
public:
    // The camera screen's own texts, named by the caller in the user's language.
    struct Texts {
        QString title;
        QString takePhoto;
        QString recordVideo;
        QString stopRecording;
        QString cancel;
    };
    // What the user took: a photo, or the file of a recorded video. A camera that would not
    // open gives neither, and says why in failure.
    struct Captured {
        QImage photo;
        QString videoPath;
        QString failure;
    };
    // The capture; none when the user cancelled.
    using Done = std::function<void(const std::optional<Captured> &captured)>;

    virtual ~CameraCapture() = default;

    // Whether the machine has a video input at all.
    virtual bool hasVideoInput() = 0;
    // done runs once, on the main thread, after the screen has closed; never after parent
    // has gone.
    virtual void capture(QWidget *parent, const Texts &texts, Done done) = 0;

    // The capture in use; the camera screen unless one was installed.
    static CameraCapture &shared();
    // Installs capture (not owned); none restores the camera screen.
    static void setShared(CameraCapture *capture);
};

} // namespace platform
