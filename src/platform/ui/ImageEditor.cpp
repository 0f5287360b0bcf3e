/*
 * Hands out one shared image editor: the installed override when there is one, otherwise a painter
 * editor built on the first call.
 */
#include "platform/ui/ImageEditor.h"

#include "platform/ui/PainterImageEditor.h"

namespace platform {

namespace {

ImageEditor *imageEditorInstalled = nullptr;

} // namespace

ImageEditor &ImageEditor::shared()
{
    static PainterImageEditor painter;
    return imageEditorInstalled ? *imageEditorInstalled : painter;
}

void ImageEditor::setShared(ImageEditor *editor) { imageEditorInstalled = editor; }

} // namespace platform
