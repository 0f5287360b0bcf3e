#include "platform/ui/ImageEditor.h"

#include "platform/ui/PainterImageEditor.h"

namespace platform {

namespace {

ImageEditor *installed = nullptr;

} // namespace

ImageEditor &ImageEditor::shared()
{
    static PainterImageEditor painter;
    return installed ? *installed : painter;
}

void ImageEditor::setShared(ImageEditor *editor) { installed = editor; }

} // namespace platform
