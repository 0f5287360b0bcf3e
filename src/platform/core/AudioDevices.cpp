/*
 * Hands out the audio module: an installed one comes first, and only without it is the plugin
 * loader built and asked.
 */
#include "platform/core/AudioDevices.h"

#include "platform/core/AudioModule.h"
#include "platform/core/ModuleLoader.h"

namespace platform {

namespace {

// Borrowed: whoever installs a module keeps it alive until setShared() replaces or clears it.
AudioModule *audioDevicesInstalled = nullptr;

} // namespace

ModuleLoader &AudioDevices::loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-audio"), QStringLiteral("KELVARON_AUDIO_MODULE"),
                               QStringLiteral(KelvaronAudioModule_iid), QStringLiteral("audio"));
    return loader;
}

AudioModule *AudioDevices::module() { return audioDevicesInstalled ? audioDevicesInstalled : loader().module<AudioModule>(); }

void AudioDevices::setShared(AudioModule *module) { audioDevicesInstalled = module; }

} // namespace platform
