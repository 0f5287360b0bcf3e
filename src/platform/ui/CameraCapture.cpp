/*
 * Holds the replaceable pointer that decides which capture callers get; when it is null they get a
 * camera screen built once and kept.
 */
#include "platform/ui/CameraCapture.h"

#include "platform/ui/CameraScreenCapture.h"

namespace platform {

namespace {

CameraCapture *cameraCaptureInstalled = nullptr;

} // namespace

CameraCapture &CameraCapture::shared()
{
    static CameraScreenCapture screen;
    return cameraCaptureInstalled ? *cameraCaptureInstalled : screen;
}

void CameraCapture::setShared(CameraCapture *capture) { cameraCaptureInstalled = capture; }

} // namespace platform
