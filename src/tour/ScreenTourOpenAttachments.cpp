// A request's stored files under "Attachments", a photo of them full screen, and a
// recording and a video in the app's player.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/MediaCell.h"
#include "details/Details.h"
#include "platform/core/VideoTranscoder.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Window.h"
#include "ui/CustomImageView.h"
#include "ui/MediaPlayerScreen.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QtEndian>

#include <cmath>

using namespace tour;

namespace {

// Three seconds of a 440 Hz tone, the kind of file the recorder leaves.
bool writeTone(const QString &path)
{
    // 8000 samples a second for three seconds make 24000 samples, or 48000 bytes at two bytes
    // each.
    constexpr int rate = 8000;
    constexpr int samples = rate * 3;
    QByteArray sound(samples * 2, Qt::Uninitialized);
    // The buffer starts uninitialized, but this loop writes both bytes of every sample. The peak
    // of 8000 stays well inside the 16-bit range, and the conversion fixes the byte order WAV
    // needs on any machine.
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), sound.data() + 2 * i);
    // The length of 44 must be given, because the header contains zero bytes and would otherwise
    // be cut at the first one. The fields left at zero are filled in below by their offsets.
    QByteArray head("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\0\0\0\0\0\0\0\0\x02\0\x10\0data\0\0\0\0", 44);
    // RIFF counts what follows its first eight bytes: the other 36 of the header plus the sound,
    // here 48036.
    qToLittleEndian<quint32>(quint32(36 + sound.size()), head.data() + 4);
    qToLittleEndian<quint32>(quint32(rate), head.data() + 24);
    // Bytes per second: one channel of two-byte samples gives 16000. It must change along with the
    // sample format in the header.
    qToLittleEndian<quint32>(quint32(rate * 2), head.data() + 28);
    qToLittleEndian<quint32>(quint32(sound.size()), head.data() + 40);
    QFile file(path);
    // True only if all 48044 bytes were accepted, so a short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(head + sound) == head.size() + sound.size();
}

// A two-second clip of a bar crossing a blue ground, as raw frames the video module reads.
bool writeClip(const QString &path)
{
    // 50 frames at the header's 25 a second give the two seconds. The header text repeats width,
    // height and rate, so a change here must be made there too.
    constexpr int width = 320, height = 180, frames = 50;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArrayLiteral("YUV4MPEG2 W320 H180 F25:1 Ip A1:1 C420jpeg\n"));
    for (int f = 0; f < frames; ++f) {
        QByteArray luma(width * height, char(60));
        // The left edge runs from 0 to 274 (49 * 280 / 50, rounded down), so the 40-pixel bar ends
        // at 314 at most and never spills into the next row.
        const int bar = f * (width - 40) / frames;
        for (int y = 0; y < height; ++y)
            for (int x = bar; x < bar + 40; ++x)
                luma[y * width + x] = char(220);
        file.write("FRAME\n");
        file.write(luma);
        // 4:2:0 colour has half the width and half the height, so each of the two planes takes a
        // quarter of the luma size, 14400 bytes. The reader relies on the order of luma, then the
        // two colour planes.
        file.write(QByteArray(width * height / 4, char(170)));
        file.write(QByteArray(width * height / 4, char(110)));
    }
    return true;
}

} // namespace

// Runs all its stages over one request details screen. Without that screen nothing happens, while
// a missing section, photo or media file skips only its own shot. Each viewer or player is closed
// before the next stage, so that it does not cover the following one.
void ScreenTour::openAttachments(platform::ViewController *presenter)
{
    Details *screen = presentRequestDetails(presenter);
    if (!screen)
        return;
    QWidget *section = screen->detailStackView->findChild<QWidget *>(QStringLiteral("attachmentsSection"));
    auto *list = section ? section->findChild<AttachmentFieldWidget *>() : nullptr;
    MediaCell *photo = nullptr;
    // There is no break, so with several media cells the last one is used. A missing list is
    // replaced by an empty one, leaving the photo null.
    for (AttachmentCell *cell : list ? list->cells() : QList<AttachmentCell *>())
        if (auto *media = qobject_cast<MediaCell *>(cell))
            photo = media;
    // The thumbnail arrives later than its cell, so the section is not shot until the image is
    // there or the time is up.
    if (photo && photo->thumbnailView())
        waitFor([photo] { return !photo->thumbnailView()->image().isNull(); }, 5000);
    if (section) {
        // Laid out first, so that the page knows where the section stands.
        settle(300);
        screen->scrollView->ensureWidgetVisible(section, 0, 40);
        settle(200);
        shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab, attachments"));
    }
    if (photo) {
        photo->open();
        // The viewer is searched for under the window and not under this screen, and it is closed
        // only if it did appear.
        if (waitFor([this] { return window()->findChild<platform::ImageViewer *>() != nullptr; }, 5000)) {
            settle(200);
            shoot(QStringLiteral("Attachment viewer"), QStringLiteral("a stored photo full screen"));
            window()->findChild<platform::ImageViewer *>()->closeViewer();
            settle();
        }
    }

    const QString folder = session_->folder().filePath(QStringLiteral("played"));
    QDir().mkpath(folder);
    const QString tone = folder + QStringLiteral("/voice note.wav");
    // The tone is written and its file closed before the player opens it; if writing fails, the
    // player is not started.
    if (writeTone(tone) && MediaPlayerScreen::present(QUrl::fromLocalFile(tone), false, screen)) {
        settle(800);
        shoot(QStringLiteral("Player"), QStringLiteral("a recording playing"));
        screen->dismiss(false);
        settle();
    }
    QString error;
    const QString clip = folder + QStringLiteral("/clip.mp4");
    // The steps depend on each other from left to right: the raw clip is closed when its writer
    // returns, the transcoder reads it, and the player gets the finished MP4. The first failure
    // skips the rest.
    if (writeClip(folder + QStringLiteral("/clip.y4m"))
        && platform::VideoTranscoder::transcodeToMp4(folder + QStringLiteral("/clip.y4m"), clip, &error)
        && MediaPlayerScreen::present(QUrl::fromLocalFile(clip), true, screen)) {
        settle(800);
        shoot(QStringLiteral("Player"), QStringLiteral("a video playing"));
        screen->dismiss(false);
        settle();
    }
    screen->navigationController()->dismiss(false);
    settle();
}
