#pragma once

#include <QUrl>

#include <functional>

class QFileInfo;
class QPixmap;
class QWidget;

namespace platform {
class ImageViewer;
class ViewController;
}

// How a file on this machine is shown, whoever holds it (a comment's downloaded attachment,
// a document picked for a request): a picture in the image viewer, a PDF in its own screen,
// a document, picture, sound, video or archive by the desktop's handler; any other file only
// in its folder.
class DocumentPreview {
public:
    enum class Kind { Nothing, Picture, Pdf, Desktop, Folder };

    DocumentPreview() = delete;

    // Shows file: a picture over over, a PDF presented from presenter (none: from whatever
    // is on top of over's window). Answers how it was shown.
    static Kind show(const QUrl &file, platform::ViewController *presenter, QWidget *over);

    // Shows picture full screen over over's window, named for a screen reader.
    static platform::ImageViewer *showPicture(const QPixmap &picture, QWidget *over);
    // Presents screen from presenter inside a navigation bar whose "back" closes it.
    static bool presentBehindBack(platform::ViewController *screen, platform::ViewController *presenter);

    // Whether file is of a kind the desktop shows rather than runs (by its last suffix).
    static bool opensOnDesktop(const QFileInfo &file);

    // Replaces the desktop behind its one door (tests record what it was handed); none
    // restores it.
    using DesktopOpener = std::function<bool(const QUrl &url)>;
    static void setDesktopOpener(DesktopOpener opener);
};
