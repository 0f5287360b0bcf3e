#include "platform/ui/CameraScreenCapture.h"

#include "platform/ui/CameraScreen.h"
#include "platform/ui/QrCodeReader.h"
#include "platform/ui/ScannerModule.h"

namespace platform {

bool CameraScreenCapture::hasVideoInput()
{
    ScannerModule *scanner = QrCodeReader::module();
    return scanner && scanner->hasCamera();
}

void CameraScreenCapture::capture(QWidget *parent, const Texts &texts, Done done)
{
    auto *screen = new CameraScreen(texts, parent);
    screen->onDone = std::move(done);
    screen->startCamera();
    screen->open();
}

} // namespace platform
