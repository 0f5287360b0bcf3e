#include "platform/ui/CameraCapture.h"

#include "platform/ui/CameraScreenCapture.h"

namespace platform {

namespace {

CameraCapture *installed = nullptr;

} // namespace

CameraCapture &CameraCapture::shared()
{
    static CameraScreenCapture screen;
    return installed ? *installed : screen;
}

void CameraCapture::setShared(CameraCapture *capture) { installed = capture; }

} // namespace platform
