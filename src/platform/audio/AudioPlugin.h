#pragma once

#include "platform/core/AudioModule.h"

#include <QObject>

namespace platform {

// The entry object of the audio module, found by AudioDevices. It logs the desktop's changes
// of sound inputs and outputs as they come.
class AudioPlugin final : public QObject, public AudioModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronAudioModule_iid)
    Q_INTERFACES(platform::AudioModule)
public:
    AudioPlugin();
    QStringList audioInputs() override;
    AudioTake *record(const QString &path, AudioRunListener listener, QString *why) override;
    AudioPlayback *play(const QString &path, AudioRunListener listener, QString *why) override;
    AudioPlayback *playTone(const QUrl &source, AudioRunListener listener, QString *why) override;
};

} // namespace platform
