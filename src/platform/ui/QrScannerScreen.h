#pragma once

#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace platform {

class CameraFeed;

// The QR-code scanner kit: reads a code from a picture file, or from the camera when the
// machine has one, and reports to its owner what it read, that the user closed it, or what
// went wrong. The owner decides what a code means and dismisses the screen. Without the
// scanner module (loaded when the screen first shows) it says it cannot run, and reads nothing.
class QrScannerScreen : public ViewController {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString choosePicture;
        QString useCamera;
        QString close;
        QString noCode;
        QString unavailable;
        // The file chooser's name for the kinds of picture it offers.
        QString pictureFiles;
    };

    explicit QrScannerScreen(Texts texts, QObject *parent = nullptr);
    ~QrScannerScreen() override;

    std::function<void(QrScannerScreen *, const QString &code)> onCode;
    std::function<void(QrScannerScreen *)> onDismiss;
    std::function<void(QrScannerScreen *, const QString &why)> onError;

    // What the picture button does once the user has picked a file.
    void readPicture(const QString &path);
    void readImage(const QImage &image);
    // The file dialog of the picture button; tests put their own chooser in its place.
    void setPictureChooser(std::function<QString(QWidget *parent)> chooser) { chooser_ = std::move(chooser); }

    static bool hasCamera();
    bool isCameraRunning() const;

protected:
    QWidget *loadView() override;
    void viewWillDisappear(bool animated) override;

private:
    void choosePicture();
    void startCamera();
    void stopCamera();
    void frameArrived(const QImage &image);
    void say(const QString &text);
    void report(const QString &code);

    Texts texts_;
    QLabel *preview_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *cameraButton_ = nullptr;
    std::function<QString(QWidget *)> chooser_;
    std::unique_ptr<CameraFeed> camera_;
    qint64 lastDecode_ = 0;
    bool reported_ = false;
};

} // namespace platform
