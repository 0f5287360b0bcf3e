#pragma once

#include "platform/ui/CameraCapture.h"

namespace platform {

// The camera screen over the scanner module's camera.
class CameraScreenCapture : public CameraCapture {
public:
    bool hasVideoInput() override;
    void capture(QWidget *parent, const Texts &texts, Done done) override;
};

} // namespace platform
