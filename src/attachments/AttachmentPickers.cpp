// What the attachment field does with what its pickers hand back: a document, a camera's
// photo or video, or several photos and videos read off the main thread, all under the form
// add-on's size rule.
#include "attachments/AttachmentField.h"

#include "attachments/AttachmentPermission.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/ImageEditor.h"
#include "platform/ui/VideoPoster.h"
#include "site/Bundle.h"
#include "site/CommonMedia.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

namespace {

// A dialog without a parent window would outlive the app's window and keep the app running.
QWidget *dialogParent(platform::ViewController *screen) { return screen ? screen->view() : nullptr; }

bool isVideoFile(const QString &path)
{
    return AttachmentField::kindOfFile(QFileInfo(path).fileName()) == QLatin1StringView("videos");
}

} // namespace

void AttachmentField::openDocumentPicker()
{
    if (isUploading)
        return;
    QPointer<AttachmentField> self(this);
    platform::FilePicker::shared().pickDocument(dialogParent(presenter()), [self](const QStringList &paths) {
        if (self && !paths.isEmpty())
            self->addPickedDocument(QUrl::fromLocalFile(paths.first()));
    });
}

void AttachmentField::openPhotoLibrary()
{
    if (isUploading)
        return;
    QPointer<AttachmentField> self(this);
    platform::FilePicker::shared().pickPhotosAndVideos(dialogParent(presenter()), [self](const QStringList &paths) {
        if (self && !paths.isEmpty())
            self->addPickedAssets(paths);
    });
}

void AttachmentField::openCamera()
{
    if (isUploading)
        return;
    platform::CameraCapture &camera = platform::CameraCapture::shared();
    if (!camera.hasVideoInput())
        return;
    const platform::CameraCapture::Texts texts{Bundle::localized(QStringLiteral("camera")),
                                               Bundle::localized(QStringLiteral("takePhoto")),
                                               Bundle::localized(QStringLiteral("recordVideo")),
                                               Bundle::localized(QStringLiteral("stopRecording")),
                                               Bundle::localized(QStringLiteral("cancel"))};
    QPointer<AttachmentField> self(this);
    camera.capture(dialogParent(presenter()), texts, [self](const std::optional<platform::CameraCapture::Captured> &taken) {
        if (!self || !taken)
            return;
        if (!taken->failure.isEmpty())
            AttachmentPermission::presentDenied(AttachmentPermission::Kind::camera, self->presenter());
        else
            self->addCapturedMedia(*taken);
    });
}

std::optional<QString> AttachmentField::saveToPictures(const QByteArray &jpeg)
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString folder = paths ? paths->picturesDir() : platform::AppPaths().picturesDir();
    if (folder.isEmpty() || jpeg.isEmpty())
        return std::nullopt;
    const platform::Clock *clock = platform::Services::current().clock;
    const QString stem = QStringLiteral("IMG_")
        + (clock ? clock->now() : QDateTime::currentDateTime()).toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // A second photo in the same second gets a number; no photo already there is replaced.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = attempt == 0 ? stem : stem + QStringLiteral("_%1").arg(attempt);
        QFile file(QDir(folder).filePath(name + QStringLiteral(".jpg")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (file.write(jpeg) != jpeg.size() || !file.flush()) {
            file.remove();
            return std::nullopt;
        }
        return file.fileName();
    }
    return std::nullopt;
}

void AttachmentField::addCapturedMedia(const platform::CameraCapture::Captured &captured)
{
    if (!captured.photo.isNull()) {
        // One encoding serves the copy in Pictures, the size rule and the upright picture.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        if (!writer.write(captured.photo))
            jpeg.clear();
        std::optional<QString> sizeText;
        if (sizeLimit()) {
            sizeText = jpeg.isEmpty() ? QStringLiteral("10000") : kilobyteText(jpeg.size());
            if (!admitsSize(*sizeText)) {
                // Refused here, the photo is still the user's: it stays in Pictures.
                saveToPictures(jpeg);
                showExceedSizeAlert();
                return;
            }
        }
        const std::optional<QString> kept = saveToPictures(jpeg);
        countSize(sizeText);
        CreateAttachmentObject photo;
        photo.objectType = QStringLiteral("image");
        photo.isRemote = false;
        photo.fileName = QString();
        photo.imageThumbnails = QString();
        photo.fileSize = sizeText.value_or(QString());
        QImage upright = kept ? readPhoto(*kept, thumbnailBounds()) : QImage();
        if (kept && !upright.isNull()) {
            photo.objectURL = QUrl::fromLocalFile(*kept);
        } else {
            // No copy on disk to read again: the picture itself stays with the item.
            upright = jpeg.isEmpty() ? QImage() : CommonMedia::normalizedImageOrientation(jpeg);
            if (upright.isNull())
                upright = captured.photo;
        }
        photo.objectAny = QVariant(upright);
        insertFront(photo, true);
    }
    if (!captured.videoPath.isEmpty())
        addVideo(QUrl::fromLocalFile(captured.videoPath), false);
}

void AttachmentField::addPickedDocument(const QUrl &url)
{
    std::optional<QString> sizeText;
    if (sizeLimit()) {
        sizeText = fileSizeInKB(url.toLocalFile());
        if (!admitsSize(*sizeText)) {
            showExceedSizeAlert();
            return;
        }
    }
    addDocument(url, QString(), false, sizeText.value_or(QString()));
}

QString AttachmentField::jpegSizeText(const QImage &image)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (image.isNull() || !writer.write(image))
        return QStringLiteral("10000");
    return kilobyteText(encoded.size());
}

QFuture<AttachmentField::PickedMedia> AttachmentField::readOnWorker(const QString &path, bool isVideo, bool measure)
{
    return QtConcurrent::run([path, isVideo, measure] {
        PickedMedia media;
        if (isVideo) {
            // A poster may be missing where videos are not played; the file must be there.
            QFile file(path);
            media.unreadable = !file.open(QIODevice::ReadOnly);
            media.image = platform::VideoPoster::generateThumbnail(path);
            if (measure)
                media.sizeText = fileSizeInKB(path);
            return media;
        }
        if (measure) {
            // The rule counts the picture as it goes up; it is dropped once measured.
            const QImage whole = readPhoto(path, uploadBounds());
            media.sizeText = jpegSizeText(whole);
            media.image = thumbnailOf(whole);
        } else {
            media.image = readPhoto(path, thumbnailBounds());
        }
        media.unreadable = media.image.isNull();
        return media;
    });
}

void AttachmentField::addPickedAssets(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const bool measure = sizeLimit().has_value();
    const PickReader reader = readPick ? readPick : PickReader(&AttachmentField::readOnWorker);
    // The placeholders stand at the front in the order chosen, one reported change each.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const bool isVideo = isVideoFile(paths.at(i));
        CreateAttachmentObject placeholder;
        placeholder.objectType = isVideo ? QStringLiteral("videoAsset") : QStringLiteral("image");
        placeholder.objectAny = QVariant(QImage());
        placeholder.isRemote = false;
        placeholder.fileName = QString();
        placeholder.imageThumbnails = QString();
        const quint64 token = ++lastPickToken_;
        placeholder.pickToken = token;
        nameItem(placeholder);
        collectionViewContentArray.insert(i, placeholder);
        itemsChanged();

        ++picksOpen_;
        auto *watcher = new QFutureWatcher<PickedMedia>(this);
        const QString path = paths.at(i);
        connect(watcher, &QFutureWatcher<PickedMedia>::finished, this, [this, watcher, token, isVideo, path] {
            const PickedMedia media = watcher->future().resultCount() > 0 ? watcher->result() : PickedMedia();
            watcher->deleteLater();
            placePick(token, isVideo, path, media);
        });
        watcher->setFuture(reader(path, isVideo, measure));
    }
}

int AttachmentField::indexOfPick(quint64 token) const
{
    for (qsizetype i = 0; i < collectionViewContentArray.size(); ++i) {
        if (collectionViewContentArray.at(i).pickToken == token)
            return int(i);
    }
    return -1;
}

void AttachmentField::placePick(quint64 token, bool isVideo, const QString &path, const PickedMedia &media)
{
    --picksOpen_;
    const int position = indexOfPick(token);
    // A placeholder the user removed meanwhile takes nothing.
    if (position >= 0) {
        // A photo without a picture would fail its upload on every try.
        if (media.unreadable || (!isVideo && media.image.isNull())) {
            ++picksUnreadable_;
            collectionViewContentArray.removeAt(position);
        } else if (media.sizeText && !admitsSize(*media.sizeText)) {
            ++picksRefused_;
            collectionViewContentArray.removeAt(position);
        } else {
            countSize(media.sizeText);
            CreateAttachmentObject &item = collectionViewContentArray[position];
            item.pickToken.reset();
            item.objectAny = QVariant(media.image);
            item.fileSize = media.sizeText;
            item.objectURL = QUrl::fromLocalFile(path);
        }
        itemsChanged();
    }
    if (picksOpen_ > 0)
        return;
    // The refusals of a selection end in one alert, as a single refused file does.
    if (picksRefused_ > 0) {
        picksRefused_ = 0;
        showExceedSizeAlert();
    }
    if (picksUnreadable_ > 0) {
        picksUnreadable_ = 0;
        showUnreadableAlert();
    }
    emit picksSettled();
}

void AttachmentField::editImage(int index)
{
    // An edit meanwhile would either drop an uploaded photo from the request or be
    // overwritten by the upload of the picture from before.
    if (isUploading || index < 0 || index >= collectionViewContentArray.size())
        return;
    const CreateAttachmentObject &item = collectionViewContentArray.at(index);
    if (item.objectType != QLatin1StringView("image") || !item.objectAny || isPending(item))
        return;
    QImage image = photoOf(item, uploadBounds());
    if (image.isNull() && item.objectAny->canConvert<QUrl>() && item.objectAny->toUrl().isLocalFile())
        image = CommonMedia::normalizedImageOrientation(item.objectAny->toUrl().toLocalFile());
    if (image.isNull())
        return;
    if (!item.itemToken)
        collectionViewContentArray[index].itemToken = newItemToken();
    editedItemToken = collectionViewContentArray.at(index).itemToken;
    const platform::ImageEditor::Texts texts{Bundle::localized(QStringLiteral("rotateImage")),
                                             Bundle::localized(QStringLiteral("cropImage")),
                                             Bundle::localized(QStringLiteral("undoEdit")),
                                             Bundle::localized(QStringLiteral("cancel")),
                                             Bundle::localized(QStringLiteral("done"))};
    QPointer<AttachmentField> self(this);
    platform::ImageEditor::shared().edit(dialogParent(presenter()), image, texts, [self](const std::optional<QImage> &edited) {
        if (!self)
            return;
        if (edited)
            self->applyEditedImage(*edited);
        else
            self->editedItemToken.reset();
    });
}

namespace {

// The edited picture as a file of the app's own, lossless; none when it cannot be written.
std::optional<QString> keepEdited(const QImage &image)
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString folder = paths ? paths->tempDir() : QString();
    if (folder.isEmpty() || image.isNull())
        return std::nullopt;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QFile file(QDir(folder).filePath(QStringLiteral("edited-%1-%2.png")
                                             .arg(QCoreApplication::applicationPid())
                                             .arg(AttachmentField::newItemToken())));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        QImageWriter writer(&file, "png");
        if (!writer.write(image)) {
            file.remove();
            return std::nullopt;
        }
        return file.fileName();
    }
    return std::nullopt;
}

} // namespace

void AttachmentField::applyEditedImage(const QImage &image)
{
    const std::optional<quint64> token = std::exchange(editedItemToken, std::nullopt);
    // An editor opened before the upload began hands its picture back too late: the items
    // stay as they are sent.
    if (isUploading || !token || image.isNull())
        return;
    const int index = indexOfItem(*token);
    // The item went while it was being edited: the picture has nowhere to go.
    if (index < 0)
        return;
    CreateAttachmentObject &item = collectionViewContentArray[index];
    const std::optional<QString> file = keepEdited(image);
    if (ownsFile(item))
        QFile::remove(item.objectURL->toLocalFile());
    if (item.objectType == QLatin1StringView("image")) {
        // Sent again at the next upload: the site holds the picture from before.
        item.tempId.reset();
        item.errorMessage.reset();
    } else {
        CreateAttachmentObject photo;
        photo.objectType = QStringLiteral("image");
        photo.isRemote = false;
        photo.fileName = QString();
        photo.imageThumbnails = QString();
        photo.itemToken = item.itemToken;
        item = photo;
    }
    // Without a file of its own the item keeps the whole picture, as before files.
    item.objectAny = QVariant(file ? thumbnailOf(image) : image);
    if (file)
        item.objectURL = QUrl::fromLocalFile(*file);
    else
        item.objectURL.reset();
    emit presentationChanged();
}

QImage AttachmentField::readPhoto(const QString &path, const QSize &bounds)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        // Bounds are the upright picture's; the reader scales the stored one, before turning it.
        const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = sideways ? stored.transposed() : stored;
        QSize fit = upright;
        if (fit.width() > bounds.width() || fit.height() > bounds.height())
            fit = upright.scaled(bounds, Qt::KeepAspectRatio);
        // One picture may take only so much memory (four bytes a pixel), with room to spare.
        const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        const qint64 maxPixels = limitBytes / 4 * 9 / 10;
        if (limitBytes > 0 && qint64(fit.width()) * fit.height() > maxPixels) {
            const double factor = std::sqrt(double(maxPixels) / (double(fit.width()) * double(fit.height())));
            fit = QSize(qMax(1, int(fit.width() * factor)), qMax(1, int(fit.height() * factor)));
        }
        if (fit != upright)
            reader.setScaledSize(sideways ? fit.transposed() : fit);
    }
    return reader.read();
}

QImage AttachmentField::thumbnailOf(const QImage &image)
{
    const QSize bounds = thumbnailBounds();
    if (image.isNull() || (image.width() <= bounds.width() && image.height() <= bounds.height()))
        return image;
    return image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage AttachmentField::photoOf(const CreateAttachmentObject &item, const QSize &bounds)
{
    if (item.objectType != QLatin1StringView("image"))
        return {};
    // A photo with a file of its own is that file; what it holds is only its cell's thumbnail.
    if (item.objectURL && item.objectURL->isLocalFile())
        return readPhoto(item.objectURL->toLocalFile(), bounds);
    // A photo without a file of its own has only what it holds.
    if (item.objectAny && item.objectAny->canConvert<QImage>())
        return item.objectAny->value<QImage>();
    return {};
}
