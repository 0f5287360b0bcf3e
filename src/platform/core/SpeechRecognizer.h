#pragma once

#include "platform/core/SpeechRecognitionResult.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QObject>
#include <QStringList>

#include <memory>

namespace platform {

class SpeechModule;

// Transcribes recordings of one language with the speech module, one at a time, on a worker
// thread: the model is loaded there by the first recognition and kept for the next ones.
// Results come on this object's thread; a recogniser deleted while it decodes drops its result.
class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    // Null when the module is there but has no model for locale. Without the module the
    // recogniser exists and is not available.
    static SpeechRecognizer *make(const QLocale &locale, QObject *parent = nullptr);
    ~SpeechRecognizer() override;

    QLocale locale() const { return locale_; }
    bool isAvailable() const;
    bool isRecognizing() const { return running_; }

    // Starts transcribing the WAV file at path; with phrases, only they are listened for.
    // False when it is not available or a recognition runs already.
    bool recognize(const QString &path, const QStringList &phrases);

signals:
    void recognized(const QString &path, const platform::SpeechRecognitionResult &result);
    void failed(const QString &path, const QString &why);

private:
    struct Engine;
    struct Outcome {
        bool ok = false;
        QString transcript;
        QString why;
    };

    SpeechRecognizer(const QLocale &locale, SpeechModule *module, QObject *parent);
    void finish();

    QLocale locale_;
    std::shared_ptr<Engine> engine_;
    QFutureWatcher<Outcome> watcher_;
    QString path_;
    bool running_ = false;
};

} // namespace platform
