#include "platform/speech/SpeechPlugin.h"

#include "platform/speech/PocketDecoder.h"

namespace platform {

namespace {

QString modelRoot()
{
    const QByteArray overridden = qgetenv("KELVARON_SPEECH_MODEL_DIR");
    return overridden.isEmpty() ? QStringLiteral(KELVARON_POCKETSPHINX_MODELDIR) : QString::fromLocal8Bit(overridden);
}

// "en-us" for en_US: the models' folders are named by language and country.
QString tagOf(const QLocale &locale) { return locale.name().toLower().replace(QLatin1Char('_'), QLatin1Char('-')); }

} // namespace

bool SpeechPlugin::hasModel(const QLocale &locale) { return !PocketDecoder::modelFolder(modelRoot(), tagOf(locale)).isEmpty(); }

SpeechDecoder *SpeechPlugin::decoder(const QLocale &locale, QString *why)
{
    const QString tag = tagOf(locale);
    const QString folder = PocketDecoder::modelFolder(modelRoot(), tag);
    if (folder.isEmpty()) {
        if (why)
            *why = QStringLiteral("no speech model for %1").arg(tag);
        return nullptr;
    }
    return PocketDecoder::load(folder, tag, why);
}

} // namespace platform
