/*
 * Gives the application its sound functions through one module object. Each request to record,
 * play a file or play a tone is handed to the start function of the matching class, which returns
 * a new running object, or null with the reason in why. The plugin keeps no pointer to what it
 * starts, so the caller holds the only one it hands out.
 */
#include "platform/audio/AudioPlugin.h"

#include "platform/audio/TonePlayback.h"
#include "platform/audio/WavPlayback.h"
#include "platform/audio/WavTake.h"

#include <QAudioDevice>
#include <QDebug>
#include <QLoggingCategory>
#include <QMediaDevices>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(audioLog, "kelvaron.audio")

QStringList namesOf(const QList<QAudioDevice> &devices)
{
    QStringList names;
    for (const QAudioDevice &device : devices)
        names.append(device.description());
    return names;
}

} // namespace

AudioPlugin::AudioPlugin()
{
    // The change signals come from an instance, so one lives as long as the plugin; the lists
    // themselves are read through static calls.
    auto *devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::audioInputsChanged, this,
            [] { qCDebug(audioLog) << "sound inputs changed:" << namesOf(QMediaDevices::audioInputs()); });
    connect(devices, &QMediaDevices::audioOutputsChanged, this,
            [] { qCDebug(audioLog) << "sound outputs changed:" << namesOf(QMediaDevices::audioOutputs()); });
}

QStringList AudioPlugin::audioInputs() { return namesOf(QMediaDevices::audioInputs()); }

AudioTake *AudioPlugin::record(const QString &path, AudioRunListener listener, QString *why)
{
    return WavTake::start(path, std::move(listener), why);
}

AudioPlayback *AudioPlugin::play(const QString &path, AudioRunListener listener, QString *why)
{
    return WavPlayback::start(path, std::move(listener), why);
}

AudioPlayback *AudioPlugin::playTone(const QUrl &source, AudioRunListener listener, QString *why)
{
    return TonePlayback::start(source, std::move(listener), why);
}

} // namespace platform
