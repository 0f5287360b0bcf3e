/*
 * Chooses the speech module: an installed one wins, otherwise the shared loader supplies its own.
 */
#include "platform/core/SpeechEngines.h"

#include "platform/core/ModuleLoader.h"
#include "platform/core/SpeechModule.h"

namespace platform {

namespace {

// Not owned. While it is set, module() does not reach the loader, so nothing is loaded for its
// sake.
SpeechModule *speechEnginesInstalled = nullptr;

} // namespace

ModuleLoader &SpeechEngines::loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-speech"), QStringLiteral("KELVARON_SPEECH_MODULE"),
                               QStringLiteral(KelvaronSpeechModule_iid), QStringLiteral("speech"));
    return loader;
}

SpeechModule *SpeechEngines::module() { return speechEnginesInstalled ? speechEnginesInstalled : loader().module<SpeechModule>(); }

void SpeechEngines::setShared(SpeechModule *module) { speechEnginesInstalled = module; }

} // namespace platform
