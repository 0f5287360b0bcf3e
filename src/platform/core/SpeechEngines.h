#pragma once

namespace platform {

class ModuleLoader;
class SpeechModule;

// The speech recogniser: the speech module, loaded the first time a recording is to be
// transcribed. A test installs a module of its own.
class SpeechEngines {
public:
    // The module in use; null when it cannot be loaded.
    static SpeechModule *module();
    // Installs module (not owned); none restores the loaded one.
    static void setShared(SpeechModule *module);
    static ModuleLoader &loader();
};

} // namespace platform
