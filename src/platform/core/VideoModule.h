#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

namespace platform {

// The entry of the video module, which converts and reads media files with the system's
// libav* libraries. Only this header is shared by the app and the module: plain calls that
// block (run them off the main thread), no type of either side's libraries.
class VideoModule {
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

    // One decoded picture as tightly packed RGB, 3 bytes a pixel, row after row.
    struct Picture {
        int width = 0;
        int height = 0;
        QByteArray rgb;
        bool isNull() const { return width <= 0 || height <= 0; }
    };

    virtual ~VideoModule() = default;

    virtual bool canWriteMp4() = 0;
    virtual bool transcodeToMp4(const QString &input, const QString &output, QString *error) = 0;
    virtual Info probe(const QString &path) = 0;
    // The first picture of the video in path, as stored (no turn applied); null without one.
    virtual Picture firstFrame(const QString &path) = 0;
};

} // namespace platform

#define KelvaronVideoModule_iid "org.kelvaron.platform.VideoModule/2"
Q_DECLARE_INTERFACE(platform::VideoModule, KelvaronVideoModule_iid)
