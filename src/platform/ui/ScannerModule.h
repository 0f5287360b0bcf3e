#pragma once

#include <QImage>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <optional>

namespace platform {

// A running camera of the scanner module. Frames, photos, recordings and errors are reported
// on the thread that started it, until the feed is deleted; deleting it stops the camera
// (and a recording, whose file is then left unfinished).
class CameraFeed {
public:
    struct Listener {
        std::function<void(const QImage &frame)> frame;
        std::function<void(const QString &why)> error;
        // A photo taken at full size, as the camera took it.
        std::function<void(const QImage &photo)> captured;
        // A recording finished and its file closed.
        std::function<void(const QString &path)> recorded;
    };

    virtual ~CameraFeed() = default;
    virtual bool isActive() const = 0;
    // Takes a photo (reported through captured); false when the camera takes none.
    virtual bool capturePhoto() = 0;
    // Records sound and pictures into path, in a format the system's encoders offer, until
    // stopRecording(); false when it cannot start.
    virtual bool startRecording(const QString &path) = 0;
    virtual void stopRecording() = 0;
};

// The entry of the scanner module: QR codes read and written with ZXing, the camera through
// Qt Multimedia. Only this header is shared by the app and the module, so it holds no type
// of either library.
class ScannerModule {
public:
    virtual ~ScannerModule() = default;

    // The text of a QR code in image (UTF-8 content as text); nothing without one.
    virtual std::optional<QString> readQrCode(const QImage &image) = 0;
    // text as a QR code, module by module scaled to about size pixels, with a quiet zone.
    virtual QImage encodeQrCode(const QString &text, int size) = 0;
    virtual bool hasCamera() = 0;
    // The default camera, started; null without one. The caller owns the feed.
    virtual CameraFeed *startCamera(CameraFeed::Listener listener) = 0;
};

} // namespace platform

#define KelvaronScannerModule_iid "org.kelvaron.platform.ScannerModule/2"
Q_DECLARE_INTERFACE(platform::ScannerModule, KelvaronScannerModule_iid)
