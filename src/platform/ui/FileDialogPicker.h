#pragma once

#include "platform/ui/FilePicker.h"

namespace platform {

// The desktop's open-file dialogs, window-modal and without a nested event loop: any file,
// or several pictures and videos.
class FileDialogPicker : public FilePicker {
public:
    void pickDocument(QWidget *parent, Picked done) override;
    void pickPhotosAndVideos(QWidget *parent, Picked done) override;
};

} // namespace platform
