#pragma once

namespace platform {

class AudioModule;
class ModuleLoader;

// The sound of the voice recorder: the audio module, loaded the first time a recording is
// prepared. A test installs a module of its own (no microphone, one that fails).
class AudioDevices {
public:
    // The module in use; null when it cannot be loaded.
    static AudioModule *module();
    // Installs module (not owned); none restores the loaded one.
    static void setShared(AudioModule *module);
    static ModuleLoader &loader();
};

} // namespace platform
