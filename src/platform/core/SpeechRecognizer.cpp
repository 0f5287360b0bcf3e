/*
 * Runs speech decoding on the global thread pool and reports back by signal. recognize() queues a
 * job that fills an Outcome and puts it in a promise; the future watcher then calls finish() on
 * the recogniser's thread. The job touches only the shared Engine and its own copies, not the
 * recogniser, which may be gone by then.
 */
#include "platform/core/SpeechRecognizer.h"

#include "platform/core/SpeechEngines.h"
#include "platform/core/SpeechModule.h"

#include <QPromise>
#include <QThreadPool>

#include <mutex>

namespace platform {

// Shared with the worker, so a decoding that outlives the recogniser still has its model.
struct SpeechRecognizer::Engine {
    SpeechModule *module = nullptr;
    QLocale locale;
    std::mutex mutex;
    std::unique_ptr<SpeechDecoder> decoder;
};

SpeechRecognizer *SpeechRecognizer::make(const QLocale &locale, QObject *parent)
{
    SpeechModule *module = SpeechEngines::module();
    // A null module passes this test on purpose: the object is still made, and isAvailable()
    // answers false.
    if (module && !module->hasModel(locale))
        return nullptr;
    return new SpeechRecognizer(locale, module, parent);
}

SpeechRecognizer::SpeechRecognizer(const QLocale &locale, SpeechModule *module, QObject *parent)
    : QObject(parent), locale_(locale), engine_(std::make_shared<Engine>())
{
    engine_->module = module;
    engine_->locale = locale;
    connect(&watcher_, &QFutureWatcherBase::finished, this, &SpeechRecognizer::finish);
}

SpeechRecognizer::~SpeechRecognizer() = default;

bool SpeechRecognizer::isAvailable() const { return engine_->module != nullptr; }

bool SpeechRecognizer::recognize(const QString &path, const QStringList &phrases)
{
    // running_ is read and written only outside the worker, so it needs no lock.
    if (!isAvailable() || running_)
        return false;
    running_ = true;
    path_ = path;
    auto promise = std::make_shared<QPromise<Outcome>>();
    watcher_.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([engine = engine_, promise, path, phrases] {
        Outcome outcome;
        {
            const std::lock_guard<std::mutex> lock(engine->mutex);
            // A failed load leaves decoder null, so the next recognition tries again; a loaded one
            // is reused.
            if (!engine->decoder)
                engine->decoder.reset(engine->module->decoder(engine->locale, &outcome.why));
            if (engine->decoder)
                outcome.ok = engine->decoder->transcribe(path, phrases, &outcome.transcript, &outcome.why);
        }
        promise->addResult(outcome);
        promise->finish();
    });
    return true;
}

void SpeechRecognizer::finish()
{
    // Cleared before the signals, so a slot may start the next recognition at once. That call
    // overwrites path_, hence the copy below.
    running_ = false;
    // result() needs a stored result, so a future that ended without one becomes a failure.
    const Outcome outcome = watcher_.future().resultCount() > 0 ? watcher_.result() : Outcome{false, {}, QStringLiteral("the recognition ended without a result")};
    const QString path = path_;
    if (outcome.ok)
        emit recognized(path, SpeechRecognitionResult{outcome.transcript, true});
    else
        emit failed(path, outcome.why.isEmpty() ? QStringLiteral("the recognition failed") : outcome.why);
}

} // namespace platform
