#pragma once

#include <QImage>
#include <QString>

namespace platform {

// The picture a video is shown by in a list: its first frame, decoded by the video module
// (no player involved). Blocks while it decodes; call it off the main thread for a file
// that may be large.
class VideoPoster {
public:
    VideoPoster() = delete;

    // The first frame of the video at path; a null picture when it has none or the video
    // module is missing.
    static QImage generateThumbnail(const QString &path);
};

} // namespace platform
