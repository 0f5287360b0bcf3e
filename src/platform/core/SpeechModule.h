#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtPlugin>

namespace platform {

// A recogniser loaded with one language's model. Loading and decoding take real time, so it
// is made and used on a worker; one thread at a time uses it.
class SpeechDecoder {
public:
    virtual ~SpeechDecoder() = default;
    // The words heard in a WAV file of 16 kHz, one channel, 16 bit. With phrases, only those
    // phrases are listened for. False with why when the file cannot be read or decoded.
    virtual bool transcribe(const QString &path, const QStringList &phrases, QString *transcript, QString *why) = 0;
};

// The entry of the speech module (pocketsphinx). Only this header is shared by the app and
// the module.
class SpeechModule {
public:
    virtual ~SpeechModule() = default;
    // Whether a model of locale's language and country is installed; cheap.
    virtual bool hasModel(const QLocale &locale) = 0;
    // A recogniser with locale's model loaded; null with why when it cannot be made. Any thread.
    virtual SpeechDecoder *decoder(const QLocale &locale, QString *why) = 0;
};

} // namespace platform

#define KelvaronSpeechModule_iid "org.kelvaron.platform.SpeechModule/1"
Q_DECLARE_INTERFACE(platform::SpeechModule, KelvaronSpeechModule_iid)
