#include "platform/ui/FilePicker.h"

#include "platform/ui/FileDialogPicker.h"

namespace platform {

namespace {

FilePicker *filePickerInstalled = nullptr;

} // namespace

FilePicker &FilePicker::shared()
{
    static FileDialogPicker dialogs;
    return filePickerInstalled ? *filePickerInstalled : dialogs;
}

void FilePicker::setShared(FilePicker *picker) { filePickerInstalled = picker; }

} // namespace platform
