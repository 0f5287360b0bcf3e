/*
 * Opens the camera screen with the caller's callback attached, or reports through that callback
 * that no camera started.
 */
#include "platform/ui/CameraScreenCapture.h"

#include "platform/ui/CameraScreen.h"
#include "platform/ui/QrCodeReader.h"
#include "platform/ui/ScannerModule.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace platform {

bool CameraScreenCapture::hasVideoInput()
{
    ScannerModule *scanner = QrCodeReader::module();
    return scanner && scanner->hasCamera();
}

void CameraScreenCapture::capture(QWidget *parent, const Texts &texts, Done done)
{
    auto *screen = new CameraScreen(texts, parent);
    if (!screen->startCamera()) {
        // Never opened and with onDone still unset, the screen would neither close itself nor
        // answer.
        delete screen;
        // Answered later, as a screen would be: the caller may still be showing something.
        QPointer<QWidget> guard(parent);
        // A null guard alone cannot tell a parent that has gone from one that never was.
        const bool hadParent = parent != nullptr;
        QTimer::singleShot(0, qApp, [guard, hadParent, done = std::move(done)] {
            if (done && (guard || !hadParent))
                done(Captured{QImage(), QString(), QStringLiteral("the camera did not open")});
        });
        return;
    }
    screen->onDone = std::move(done);
    screen->open();
}

} // namespace platform
