#pragma once

#include "site/VideoUpload.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

class QObject;

// Photos and videos prepared for upload as attachments.
class CommonMedia {
public:
    CommonMedia() = delete;

    // The picture as a person sees it: the camera's orientation (EXIF) applied, mirrored
    // forms included. A null image when the bytes or the file are no readable image.
    static QImage normalizedImageOrientation(const QByteArray &encoded);
    static QImage normalizedImageOrientation(const QString &filePath);

    // Converts the video at videoAsset (a file address) to MPEG-4 in the app's temporary
    // folder off the main thread, then hands the new file's path to upload on cell's
    // thread. An asset that is not a local file, or a conversion that fails, hands over
    // nothing, so the upload still settles its promise. When cell goes away first the
    // converted file is removed and upload's cellGone is called instead.
    static void exportVideoToMp4(const QUrl &videoAsset, QObject *cell, const VideoUpload &upload);

    // Where the conversions go: the app's owner-only temporary folder.
    static QString exportFolder();
    // Conversions started and not yet handed over (or dropped); the app waits for them
    // before it quits.
    static int conversionsRunning();
};
