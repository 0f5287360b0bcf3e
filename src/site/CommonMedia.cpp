#include "site/CommonMedia.h"

#include "site/AppLog.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Services.h"
#include "platform/core/VideoTranscoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QUuid>

#include <memory>

namespace {

// Changed on the main thread only: at the start and in the finished handler.
int running = 0;

QImage readUpright(QImageReader &reader)
{
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

QImage CommonMedia::normalizedImageOrientation(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return readUpright(reader);
}

QImage CommonMedia::normalizedImageOrientation(const QString &filePath)
{
    QImageReader reader(filePath);
    return readUpright(reader);
}

QString CommonMedia::exportFolder()
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString folder = paths ? paths->tempDir() : platform::AppPaths().tempDir();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

int CommonMedia::conversionsRunning() { return running; }

void CommonMedia::exportVideoToMp4(const QUrl &videoAsset, QObject *cell, const VideoUpload &upload)
{
    // The one place the outcome is handed over: to the upload while the cell lives, else to
    // cellGone, and the file of a conversion nobody takes goes.
    const auto handOver = [guard = QPointer<QObject>(cell), upload](const std::optional<QString> &path) {
        if (!guard) {
            if (path)
                QFile::remove(*path);
            if (upload.cellGone)
                upload.cellGone();
            return;
        }
        if (upload.uploadTemporaryVideo)
            upload.uploadTemporaryVideo(path);
    };

    const QString input = videoAsset.isLocalFile() ? videoAsset.toLocalFile() : QString();
    if (input.isEmpty() || !platform::VideoTranscoder::available()) {
        if (!input.isEmpty())
            qCWarning(lcAppFiles) << "no MPEG-4 encoder in the media libraries; the video is not converted";
        // Still later, never inside the caller's own call, like a finished conversion.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handOver] { handOver(std::nullopt); },
                                  Qt::QueuedConnection);
        return;
    }

    const QString output = QDir(exportFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                                         + QStringLiteral(".mp4"));
    struct Outcome {
        bool ok = false;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    QThread *worker = QThread::create([input, output, outcome] {
        outcome->ok = platform::VideoTranscoder::transcodeToMp4(input, output, &outcome->error);
    });
    // The worker object lives on this thread, so its finished handler may look at the cell.
    QObject::connect(worker, &QThread::finished, worker, [worker, handOver, output, outcome] {
        worker->deleteLater();
        --running;
        if (!outcome->ok)
            qCWarning(lcAppFiles) << "video conversion failed:" << outcome->error;
        handOver(outcome->ok ? std::optional<QString>(output) : std::nullopt);
    });
    ++running;
    worker->start(QThread::LowPriority);
}
