#include "platform/ui/VideoPoster.h"

#include "platform/core/VideoTranscoder.h"

namespace platform {

QImage VideoPoster::generateThumbnail(const QString &path)
{
    const VideoModule::Picture frame = VideoTranscoder::firstFrame(path);
    if (frame.isNull() || frame.rgb.size() < qsizetype(frame.width) * frame.height * 3)
        return {};
    // The bytes belong to the frame: the picture takes its own copy.
    return QImage(reinterpret_cast<const uchar *>(frame.rgb.constData()), frame.width, frame.height,
                  qsizetype(frame.width) * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace platform
