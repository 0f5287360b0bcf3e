#include "platform/core/SpeechEngines.h"

#include "platform/core/ModuleLoader.h"
#include "platform/core/SpeechModule.h"

namespace platform {

namespace {

SpeechModule *installed = nullptr;

} // namespace

ModuleLoader &SpeechEngines::loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-speech"), QStringLiteral("KELVARON_SPEECH_MODULE"),
                               QStringLiteral(KelvaronSpeechModule_iid), QStringLiteral("speech"));
    return loader;
}

SpeechModule *SpeechEngines::module() { return installed ? installed : loader().module<SpeechModule>(); }

void SpeechEngines::setShared(SpeechModule *module) { installed = module; }

} // namespace platform
