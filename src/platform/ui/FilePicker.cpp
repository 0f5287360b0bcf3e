#include "platform/ui/FilePicker.h"

#include "platform/ui/FileDialogPicker.h"

namespace platform {

namespace {

FilePicker *installed = nullptr;

} // namespace

FilePicker &FilePicker::shared()
{
    static FileDialogPicker dialogs;
    return installed ? *installed : dialogs;
}

void FilePicker::setShared(FilePicker *picker) { installed = picker; }

} // namespace platform
