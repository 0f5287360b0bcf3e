#include "platform/ui/FileDialogPicker.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace platform {

namespace {

void open(QWidget *parent, QFileDialog::FileMode mode, const QStringList &filters, const QString &folder,
          FilePicker::Picked done)
{
    auto *dialog = new QFileDialog(parent, QString(), folder);
    dialog->setFileMode(mode);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto handled = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done, handled](const QStringList &paths) {
        *handled = true;
        done(paths);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [done, handled] {
        if (!*handled)
            done({});
    });
    dialog->open();
}

} // namespace

void FileDialogPicker::pickDocument(QWidget *parent, Picked done)
{
    open(parent, QFileDialog::ExistingFile, {},
         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), std::move(done));
}

void FileDialogPicker::pickPhotosAndVideos(QWidget *parent, Picked done)
{
    open(parent, QFileDialog::ExistingFiles,
         // Patterns only: the dialog shows them as they stand, in every language.
         {QStringLiteral("*.jpg *.jpeg *.png *.gif *.webp *.mp4 *.mov *.m4v *.avi *.3gp *.mkv *.webm")},
         QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), std::move(done));
}

} // namespace platform
