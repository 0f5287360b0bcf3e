#pragma once

#include "platform/ui/FilePicker.h"

#include <QStandardPaths>
#include <QString>

namespace platform {

// The desktop's open-file dialogs, window-modal and without a nested event loop: any file,
// or several pictures and videos. A dialog fits the window it opens over (a phone-sized one
// too) and closes with it, so closing the app's window still ends the app.
class FileDialogPicker : public FilePicker {
public:
    void pickDocument(QWidget *parent, Picked done) override;
    void pickPhotosAndVideos(QWidget *parent, Picked done) override;

    // The name filter of the photo and video dialog: the photos this machine can read and the
    // videos the attachment field sends as videos, nothing it could not send.
    static QString photoAndVideoFilter();
    // Where a dialog starts: the named standard folder where it exists, else the home folder.
    static QString startFolder(QStandardPaths::StandardLocation location);
};

} // namespace platform
