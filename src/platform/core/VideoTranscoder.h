#pragma once

#include <QString>

namespace platform {

// Converts a video file to an MPEG-4 file that plays everywhere (H.264 video, AAC sound,
// the index at the front for playback while it downloads), at a medium size: the picture
// fits within 1280 x 720 either way round. Built on the system's libav* libraries. The calls
// block; run them off the main thread.
class VideoTranscoder {
public:
    // What a media file holds, from reading it through.
    struct Info {
        bool readable = false;
        QString container;      // libavformat's name, "mov,mp4,m4a,3gp,3g2,mj2" for MPEG-4
        QString videoCodec;     // empty without a video stream
        QString audioCodec;     // empty without a sound stream
        int width = 0;
        int height = 0;
        double durationSeconds = 0;
        int decodedVideoFrames = 0;   // frames the decoder gave back without error
        int decodedAudioFrames = 0;
    };

    // Whether the libraries can write MPEG-4 with an H.264 (or else MPEG-4 part 2) encoder.
    static bool available();

    // Writes output from input; false (with a reason in error, no output file left) when
    // input holds no video or sound, cannot be read, or the output cannot be written.
    static bool transcodeToMp4(const QString &input, const QString &output, QString *error = nullptr);

    // Reads path through, decoding every video and sound frame.
    static Info probe(const QString &path);
};

} // namespace platform
