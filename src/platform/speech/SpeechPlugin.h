#pragma once

#include "platform/core/SpeechModule.h"

#include <QObject>

namespace platform {

// The entry object of the speech module, found by SpeechEngines: pocketsphinx with the models
// installed under its model folder (KELVARON_SPEECH_MODEL_DIR overrides it).
class SpeechPlugin final : public QObject, public SpeechModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronSpeechModule_iid)
    Q_INTERFACES(platform::SpeechModule)
public:
    bool hasModel(const QLocale &locale) override;
    SpeechDecoder *decoder(const QLocale &locale, QString *why) override;
};

} // namespace platform
