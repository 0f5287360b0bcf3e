#include "platform/ui/FileDialogPicker.h"

#include "platform/ui/Window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>

namespace platform {

namespace {

// The window a dialog belongs to: its parent's, else the one the user works in.
QWidget *ownerWindow(QWidget *parent)
{
    if (parent)
        return parent->window();
    return Window::keyWindow();
}

// The dialog's own width (over 600 px) would stick out of a phone-sized window: it takes
// the window's width less a margin, down to its least usable size, centred over the window.
void fitInto(QFileDialog *dialog, QWidget *window)
{
    if (!window)
        return;
    constexpr int margin = 8;
    const QRect area = window->geometry();
    const QSize least = dialog->minimumSizeHint();
    const QSize wanted = dialog->sizeHint().expandedTo(least);
    const QSize size(qMax(least.width(), qMin(wanted.width(), area.width() - 2 * margin)),
                     qMax(least.height(), qMin(wanted.height(), area.height() - 2 * margin)));
    dialog->setGeometry(QRect(QPoint(area.x() + (area.width() - size.width()) / 2,
                                     area.y() + (area.height() - size.height()) / 2),
                              size));
}

void open(QWidget *parent, QFileDialog::FileMode mode, const QStringList &filters, const QString &folder,
          FilePicker::Picked done)
{
    QWidget *window = ownerWindow(parent);
    auto *dialog = new QFileDialog(parent ? parent : window, QString(), folder);
    dialog->setFileMode(mode);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    auto handled = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done, handled](const QStringList &paths) {
        *handled = true;
        done(paths);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [done, handled] {
        if (!*handled)
            done({});
    });
    fitInto(dialog, window);
    dialog->open();
    // A dialog left open would keep the app running after its window was closed.
    if (window && window->windowHandle()) {
        QPointer<QFileDialog> held(dialog);
        QObject::connect(window->windowHandle(), &QWindow::visibleChanged, dialog, [held](bool visible) {
            if (!visible && held && held->isVisible())
                held->reject();
        });
    }
}

} // namespace

QString FileDialogPicker::startFolder(QStandardPaths::StandardLocation location)
{
    // A folder that does not exist would open the dialog elsewhere with its name typed
    // into the file-name box.
    const QString named = QStandardPaths::writableLocation(location);
    if (!named.isEmpty() && QFileInfo(named).isDir())
        return named;
    return QDir::homePath();
}

QString FileDialogPicker::photoAndVideoFilter()
{
    QStringList patterns;
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const char *ending : {"jpg", "jpeg", "png", "gif", "webp"}) {
        if (readable.contains(QByteArray(ending)))
            patterns.append(QStringLiteral("*.") + QLatin1StringView(ending));
    }
    // The endings the attachment field knows as videos and converts for the site.
    for (const char *ending : {"mp4", "mov", "m4v", "avi", "3gp"})
        patterns.append(QStringLiteral("*.") + QLatin1StringView(ending));
    // Patterns only: the dialog shows them as they stand, in every language.
    return patterns.join(QLatin1Char(' '));
}

void FileDialogPicker::pickDocument(QWidget *parent, Picked done)
{
    open(parent, QFileDialog::ExistingFile, {}, startFolder(QStandardPaths::DocumentsLocation), std::move(done));
}

void FileDialogPicker::pickPhotosAndVideos(QWidget *parent, Picked done)
{
    open(parent, QFileDialog::ExistingFiles, {photoAndVideoFilter()}, startFolder(QStandardPaths::PicturesLocation),
         std::move(done));
}

} // namespace platform
