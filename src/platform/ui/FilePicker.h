#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

// Where the user chooses files to attach: one document of any kind, or several photos and
// videos at once. The desktop's dialogs by default; a test installs its own picker, which
// hands back files or a cancellation without showing anything.
class FilePicker {
public:
    // The chosen files' paths in the order chosen; empty when the user cancelled.
    using Picked = std::function<void(const QStringList &paths)>;

    virtual ~FilePicker() = default;

    // done runs once, later, on the main thread; never after parent has gone.
    virtual void pickDocument(QWidget *parent, Picked done) = 0;
    virtual void pickPhotosAndVideos(QWidget *parent, Picked done) = 0;

    // The picker in use; the desktop's dialogs unless one was installed.
    static FilePicker &shared();
    // Installs picker (not owned); none restores the dialogs.
    static void setShared(FilePicker *picker);
};

} // namespace platform
