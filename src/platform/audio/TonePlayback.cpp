/*
 * Plays one signal sound and reports its end once, through finished or failed. Loading may take
 * time, so the effect's status signal starts the sound when it is ready, and its playing signal
 * later marks the end. started_ and ended_ keep repeated signals from starting or reporting twice.
 */
#include "platform/audio/TonePlayback.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

namespace platform {

TonePlayback *TonePlayback::start(const QUrl &source, AudioRunListener listener, QString *why)
{
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (why)
            *why = QStringLiteral("there is no sound output");
        return nullptr;
    }
    auto *tone = new TonePlayback(std::move(listener));
    tone->effect_->setSource(source);
    // A sound that is loaded already starts at once; else it starts once it is.
    tone->statusChanged();
    return tone;
}

TonePlayback::TonePlayback(AudioRunListener listener) : listener_(std::move(listener)), effect_(std::make_unique<QSoundEffect>())
{
    connect(effect_.get(), &QSoundEffect::statusChanged, this, &TonePlayback::statusChanged);
    connect(effect_.get(), &QSoundEffect::playingChanged, this, &TonePlayback::playingChanged);
}

TonePlayback::~TonePlayback()
{
    // Nothing is reported from inside the owner's delete.
    listener_ = {};
    effect_->disconnect(this);
    effect_->stop();
}

// True from creation on, also while the sound is still loading.
bool TonePlayback::isPlaying() const { return !ended_; }

void TonePlayback::statusChanged()
{
    if (ended_)
        return;
    if (effect_->status() == QSoundEffect::Error) {
        // Set before the callback, so isPlaying() already answers false inside it.
        ended_ = true;
        if (listener_.failed)
            listener_.failed(QStringLiteral("the sound %1 could not be played").arg(effect_->source().toString()));
        return;
    }
    if (effect_->status() == QSoundEffect::Ready && !started_) {
        started_ = true;
        effect_->play();
    }
}

void TonePlayback::playingChanged()
{
    // The signal also comes when playing begins; only a stop after our own start is the end.
    if (effect_->isPlaying() || !started_ || ended_)
        return;
    ended_ = true;
    if (listener_.finished)
        listener_.finished();
}

} // namespace platform
