#pragma once

#include "platform/core/VideoModule.h"

#include <QObject>

namespace platform {

// The entry object of the video module, found by the app's VideoTranscoder.
class VideoPlugin final : public QObject, public VideoModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronVideoModule_iid)
    Q_INTERFACES(platform::VideoModule)
public:
    bool canWriteMp4() override;
    bool transcodeToMp4(const QString &input, const QString &output, QString *error) override;
    Info probe(const QString &path) override;
    Picture firstFrame(const QString &path) override;
};

} // namespace platform
