#pragma once

#include "platform/core/VideoModule.h"

#include <QString>

namespace platform {

class ModuleLoader;

// Converts a video file to an MPEG-4 file that plays everywhere (H.264 video, AAC sound,
// the index at the front for playback while it downloads), at a medium size: the picture
// fits within 1280 x 720 either way round. The work is done by the video module on the
// system's libav* libraries, loaded with the first call: a start that converts nothing
// never maps them. Without the module nothing converts and the calls say so. The calls
// block; run them off the main thread.
class VideoTranscoder {
public:
    using Info = VideoModule::Info;

    // Whether the libraries can write MPEG-4 with an H.264 (or else MPEG-4 part 2) encoder.
    static bool available();

    // Writes output from input; false (with a reason in error, no output file left) when
    // input holds no video or sound, cannot be read, or the output cannot be written.
    static bool transcodeToMp4(const QString &input, const QString &output, QString *error = nullptr);

    // Reads path through, decoding every video and sound frame.
    static Info probe(const QString &path);

    // The first picture of the video in path, decoded; null when none can be read.
    static VideoModule::Picture firstFrame(const QString &path);

    // The loader of the module: tests and packagers point it elsewhere.
    static ModuleLoader &loader();
};

} // namespace platform
