#include "ui/DocumentPreview.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/PdfPreviewScreen.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QSet>

namespace {

bool showPdf(const QString &path, platform::ViewController *presenter)
{
    if (!presenter)
        return false;
    return DocumentPreview::presentBehindBack(new PdfPreviewScreen(path), presenter);
}

} // namespace

platform::ImageViewer *DocumentPreview::showPicture(const QPixmap &picture, QWidget *over)
{
    platform::ImageViewer *viewer = platform::ImageViewer::show(picture, over);
    if (viewer)
        viewer->setNames(Bundle::localized(QStringLiteral("photo")), Bundle::localized(QStringLiteral("close")));
    return viewer;
}

bool DocumentPreview::presentBehindBack(platform::ViewController *screen, platform::ViewController *presenter)
{
    if (!presenter) {
        delete screen;
        return false;
    }
    auto *navigation = new platform::NavigationController(screen);
    auto *back = new platform::BarButtonItem(u' ' + Bundle::localizedString(QStringLiteral("back")),
                                             [navigation = QPointer<platform::NavigationController>(navigation)] {
                                                 if (navigation)
                                                     navigation->dismiss(true);
                                             },
                                             screen);
    back->setIcon(platform::Style::tintedIcon(QStringLiteral("arrowForBackButtonColored"),
                                              QStringLiteral("HeaderTextColor"), QSize(20, 20)));
    back->setAccessibleName(Bundle::localizedString(QStringLiteral("back")));
    screen->navigationItem()->setLeftBarButtonItem(back);
    return presenter->present(navigation, platform::ViewController::ModalPresentationStyle::Automatic, true);
}

void DocumentPreview::setDesktopOpener(DesktopOpener opener) { platform::DesktopHandoff::setDesktop(std::move(opener)); }

// Files come from whoever could comment or attach, and the desktop's opener picks its
// program from the name or, without a known one, from the content: only kinds it shows
// rather than runs are handed to it. The kind is the name's last suffix and nothing before
// it, so "report.pdf.desktop" is a desktop entry. Web pages and SVG are left out too: the
// browser would run their scripts from the disk.
bool DocumentPreview::opensOnDesktop(const QFileInfo &file)
{
    static const QSet<QString> kinds = {
        // documents
        QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("text"), QStringLiteral("log"),
        QStringLiteral("md"), QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("json"),
        QStringLiteral("rtf"), QStringLiteral("odt"), QStringLiteral("ods"), QStringLiteral("odp"),
        QStringLiteral("odg"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("epub"),
        // pictures
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("heic"), QStringLiteral("heif"),
        // audio
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("oga"),
        QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("m4a"), QStringLiteral("aac"),
        // video
        QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("webm"),
        QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("ogv"), QStringLiteral("mpeg"),
        QStringLiteral("mpg"), QStringLiteral("3gp"),
        // archives, opened as files by the archive manager
        QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"), QStringLiteral("tgz"),
        QStringLiteral("bz2"), QStringLiteral("xz"), QStringLiteral("zst"), QStringLiteral("7z"),
        QStringLiteral("rar")};
    return !file.isExecutable() && kinds.contains(file.suffix().toLower());
}

DocumentPreview::Kind DocumentPreview::show(const QUrl &file, platform::ViewController *presenter, QWidget *over)
{
    // Without a screen of its own, whatever is on top of the window presents.
    if (!presenter) {
        platform::Window *window = over ? qobject_cast<platform::Window *>(over->window()) : nullptr;
        if (!window)
            window = platform::Window::keyWindow();
        if (window)
            presenter = window->topLayer() ? window->topLayer() : window->rootViewController();
    }
    const QString path = file.toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return Kind::Nothing;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead()) {
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            showPicture(QPixmap::fromImage(picture), presenter ? presenter->view() : over);
            return Kind::Picture;
        }
    }
    if (info.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0 && showPdf(path, presenter))
        return Kind::Pdf;
    // Only a file the app itself keeps goes to the desktop, never a path a link named.
    if (opensOnDesktop(info) && platform::DesktopHandoff::openOwnFile(info.absoluteFilePath()))
        return Kind::Desktop;
    // Any other kind, or one nothing on the desktop takes: the file manager shows its folder,
    // and no opener is ever asked about the file itself.
    if (platform::DesktopHandoff::openOwnFile(info.absolutePath()))
        return Kind::Folder;
    return Kind::Nothing;
}
