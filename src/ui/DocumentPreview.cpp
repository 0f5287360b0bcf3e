#include "ui/DocumentPreview.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/PdfPreviewScreen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>

namespace {

DocumentPreview::DesktopOpener &documentPreviewDesktopOpener()
{
    static DocumentPreview::DesktopOpener opener;
    return opener;
}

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

bool DocumentPreview::openOnDesktop(const QUrl &url)
{
    const DesktopOpener &opener = documentPreviewDesktopOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void DocumentPreview::setDesktopOpener(DesktopOpener opener) { documentPreviewDesktopOpener() = std::move(opener); }

// Files from whoever could comment or attach: these are only shown in their folder.
bool DocumentPreview::runsWhenOpened(const QFileInfo &file)
{
    static const QStringList kinds = {QStringLiteral("desktop"), QStringLiteral("sh"),   QStringLiteral("bash"),
                                      QStringLiteral("run"),     QStringLiteral("bin"),  QStringLiteral("appimage"),
                                      QStringLiteral("exe"),     QStringLiteral("msi"),  QStringLiteral("bat"),
                                      QStringLiteral("cmd"),     QStringLiteral("com"),  QStringLiteral("jar"),
                                      QStringLiteral("py"),      QStringLiteral("pl"),   QStringLiteral("deb"),
                                      QStringLiteral("rpm"),     QStringLiteral("flatpakref"), QStringLiteral("js"),
                                      QStringLiteral("vbs"),     QStringLiteral("ps1"),  QStringLiteral("scr")};
    return file.isExecutable() || kinds.contains(file.suffix().toLower());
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
    if (!runsWhenOpened(info) && openOnDesktop(file))
        return Kind::Desktop;
    // Nothing on the desktop takes the file: its folder at least shows where it is.
    if (openOnDesktop(QUrl::fromLocalFile(info.absolutePath())))
        return Kind::Folder;
    return Kind::Nothing;
}
