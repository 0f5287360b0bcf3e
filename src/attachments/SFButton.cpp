#include "attachments/SFButton.h"

#include "attachments/AudioMeterTick.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AudioDevices.h"
#include "platform/core/AudioModule.h"
#include "platform/core/DisplayLink.h"
#include "platform/core/ModuleLoader.h"
#include "platform/core/Services.h"
#include "platform/core/SpeechRecognizer.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/Animations.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/ViewLayer.h"
#include "site/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

Q_LOGGING_CATEGORY(speechLog, "kelvaron.speech")

// Numbers of the recordings of this run: a name is never given twice, even after its file
// was discarded, so a late report can never be about another recording.
int nextRecordingNumber = 1;

} // namespace

SFButton::SFButton(QWidget *parent) : QPushButton(parent)
{
    // The background this button had when it was made.
    defaultColor = palette().color(QPalette::Button);
    setAccessibleName(Bundle::localized(QStringLiteral("holdToTalk")));
    recorderLink_ = new platform::DisplayLink(clock(), [this] { updateLevel(); }, this);
    playerLink_ = new platform::DisplayLink(clock(), [this] { updateLevel(); }, this);
    connect(this, &QAbstractButton::pressed, this, &SFButton::touchDown);
    connect(this, &QAbstractButton::clicked, this, &SFButton::touchUpInside);
}

SFButton::~SFButton()
{
    clock().cancel(maxDurationTimer_);
    tone_.reset();
    player_.reset();
    // A recording cut off by the button going reaches nobody: its file goes too.
    if (take_) {
        take_->stop();
        take_.reset();
        QFile::remove(takePath_);
    }
}

platform::Clock &SFButton::clock() const
{
    static platform::SystemClock system;
    platform::Clock *injected = platform::Services::current().clock;
    return injected ? *injected : system;
}

void SFButton::setWaveformView(SFWaveformView *view)
{
    waveformView_ = view;
    // Hidden until something records or plays.
    setWaveformVisible(state_ == State::Recording || state_ == State::Playing, 0);
}

void SFButton::setActivityIndicatorView(platform::ActivityIndicator *view) { activityIndicatorView_ = view; }

qreal SFButton::cornerRadius() const { return platform::ViewLayer::cornerRadius(this); }

void SFButton::setCornerRadius(qreal radius)
{
    platform::ViewLayer::setCornerRadius(this, radius);
    platform::ViewLayer::setMaskToBounds(this, radius > 0);
    update();
}

QColor SFButton::borderColor() const { return platform::ViewLayer::borderColor(this).value_or(QColor()); }

void SFButton::setBorderColor(const QColor &color)
{
    platform::ViewLayer::setBorderColor(this, color.isValid() ? std::optional<QColor>(color) : std::nullopt);
}

qreal SFButton::borderWidth() const { return platform::ViewLayer::borderWidth(this); }

void SFButton::setBorderWidth(qreal width) { platform::ViewLayer::setBorderWidth(this, width); }

bool SFButton::isRecognizing() const { return !pendingRecognitions_.isEmpty(); }

QColor SFButton::backgroundColor() const
{
    const bool highlighted = isDown();
    if (selectedColor.isValid() && selected_)
        return selectedColor;
    if (highlightedColor.isValid() && highlighted)
        return highlightedColor;
    if (disabledColor.isValid() && !isEnabled())
        return disabledColor;
    QColor color = defaultColor;
    if (color.isValid() && highlighted)
        color.setAlphaF(float(highlightedAlpha));
    return color;
}

void SFButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QColor background = backgroundColor();
    if (background.isValid() && background.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const qreal radius = cornerRadius();
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, background);
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

void SFButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void SFButton::mouseReleaseEvent(QMouseEvent *event)
{
    QPushButton::mouseReleaseEvent(event);
    // A press that ended without a click ended outside the button.
    if (event->button() == Qt::LeftButton && pressActive_)
        touchUpOutside();
}

void SFButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    // A held key lets go when the focus leaves: as a release outside.
    if (pressActive_ && !isDown())
        touchUpOutside();
}

std::optional<QString> SFButton::checkRecordPermission(platform::AudioModule *audio) const
{
    if (!audio)
        return QStringLiteral("the audio module is missing: %1").arg(platform::AudioDevices::loader().failure());
    if (audio->audioInputs().isEmpty())
        return QStringLiteral("there is no sound input");
    return std::nullopt;
}

void SFButton::touchDown()
{
    // Dragging back onto the button presses it again; that is no new touch.
    if (pressActive_)
        return;
    pressActive_ = true;
    if (!pushToTalk && state_ == State::Recording) {
        const QString path = takePath_;
        if (stopRecording())
            recordingEnded(path);
        return;
    }
    if (state_ == State::Starting || state_ == State::Recording)
        return;
    if (state_ == State::Playing)
        pause();
    platform::AudioModule *audio = platform::AudioDevices::module();
    if (const std::optional<QString> refused = checkRecordPermission(audio)) {
        qCDebug(speechLog) << "no recording:" << *refused;
        report(std::nullopt, std::nullopt, SFButtonError::unknown(*refused));
        return;
    }
    state_ = State::Starting;
    if (!shouldSound) {
        startRecording();
        return;
    }
    platform::AudioRunListener listener;
    QPointer<SFButton> self(this);
    // The tone may report from inside its own start: the recording begins on the next turn.
    listener.finished = [self] {
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) self->startRecording(); }, Qt::QueuedConnection);
    };
    listener.failed = [self](const QString &why) {
        qCDebug(speechLog) << "start tone:" << why;
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) self->startRecording(); }, Qt::QueuedConnection);
    };
    QString why;
    tone_.reset(audio->playTone(QUrl(QString::fromLatin1(startTone)), std::move(listener), &why));
    if (!tone_) {
        qCDebug(speechLog) << "no start tone:" << why;
        startRecording();
    }
}

void SFButton::touchUpInside()
{
    if (!pressActive_)
        return;
    pressActive_ = false;
    if (!pushToTalk || state_ != State::Recording)
        return;
    const QString path = takePath_;
    if (stopRecording())
        recordingEnded(path);
}

void SFButton::touchUpOutside()
{
    pressActive_ = false;
    if (!pushToTalk || state_ != State::Recording)
        return;
    const QString path = takePath_;
    const bool finished = stopRecording();
    if (!finished)
        return;
    if (!cancelOnDrag) {
        recordingEnded(path);
        return;
    }
    if (!QFile::remove(path))
        qCDebug(speechLog) << "could not remove the discarded recording" << path;
    report(std::nullopt, std::nullopt, SFButtonError::cancelled(SFButtonError::CancellationReason::user));
}

QString SFButton::newRecordingPath() const
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QDir folder(paths ? paths->tempDir() : QDir::tempPath());
    // The folder is shared with every other run of the app (and of its tests): a name is taken
    // by creating its file at once, never by checking first, or two runs choosing at the same
    // moment record into one file and the first to finish deletes the other's take.
    for (;;) {
        const QString path = folder.filePath(QStringLiteral("SFButton-%1.wav").arg(nextRecordingNumber++));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.exists())
            return path;
    }
}

void SFButton::startRecording()
{
    tone_.reset();
    if (state_ != State::Starting)
        return;
    // Let go while the tone played: nobody is talking.
    if (pushToTalk && !pressActive_) {
        state_ = State::Idle;
        return;
    }
    platform::AudioModule *audio = platform::AudioDevices::module();
    const QString path = newRecordingPath();
    platform::AudioRunListener listener;
    QPointer<SFButton> self(this);
    listener.failed = [self](const QString &why) {
        if (self)
            QMetaObject::invokeMethod(self, [self, why] { if (self) self->recordingFailed(why); }, Qt::QueuedConnection);
    };
    QString why = QStringLiteral("the audio module is missing");
    if (audio)
        take_.reset(audio->record(path, std::move(listener), &why));
    if (!take_) {
        state_ = State::Idle;
        QFile::remove(path);
        report(std::nullopt, std::nullopt, SFButtonError::unknown(why));
        return;
    }
    takePath_ = path;
    recordURL_ = QUrl::fromLocalFile(path);
    state_ = State::Recording;
    if (!pushToTalk)
        selected_ = true;
    update();
    recorderLink_->setPaused(false);
    setWaveformVisible(true, animationDuration);
    maxDurationTimer_ = clock().singleShot(qint64(maxDuration * 1000), this, [this] {
        maxDurationTimer_ = 0;
        const QString ended = takePath_;
        if (state_ == State::Recording && stopRecording())
            recordingEnded(ended);
    });
}

bool SFButton::stopRecording()
{
    if (state_ != State::Recording)
        return false;
    recorderLink_->setPaused(true);
    clock().cancel(maxDurationTimer_);
    maxDurationTimer_ = 0;
    const bool finished = take_ && take_->stop();
    take_.reset();
    state_ = State::Idle;
    selected_ = false;
    update();
    setWaveformVisible(false, animationDuration);
    if (shouldSound) {
        if (platform::AudioModule *audio = platform::AudioDevices::module()) {
            QString why;
            tone_.reset(audio->playTone(QUrl(QString::fromLatin1(endTone)), {}, &why));
        }
    }
    if (!finished) {
        QFile::remove(takePath_);
        report(std::nullopt, std::nullopt, SFButtonError::recording());
    }
    return finished;
}

void SFButton::recordingFailed(const QString &why)
{
    qCDebug(speechLog) << "the recording failed:" << why;
    if (state_ != State::Recording)
        return;
    recorderLink_->setPaused(true);
    clock().cancel(maxDurationTimer_);
    maxDurationTimer_ = 0;
    take_.reset();
    state_ = State::Idle;
    selected_ = false;
    update();
    setWaveformVisible(false, animationDuration);
    QFile::remove(takePath_);
    report(std::nullopt, std::nullopt, SFButtonError::recording());
}

void SFButton::recordingEnded(const QString &path)
{
    if (!speechRecognition) {
        report(QUrl::fromLocalFile(path), std::nullopt, std::nullopt);
        return;
    }
    pendingRecognitions_.append(path);
    setIndicatorRunning(true);
    recognizeNext();
}

void SFButton::recognizeNext()
{
    while (!pendingRecognitions_.isEmpty()) {
        if (speechRecognizer_ && speechRecognizer_->isRecognizing())
            return;
        const QString path = pendingRecognitions_.first();
        const QUrl url = QUrl::fromLocalFile(path);
        if (speechRecognizer_ && speechRecognizer_->locale() != locale) {
            delete speechRecognizer_;
            speechRecognizer_ = nullptr;
        }
        if (!speechRecognizer_) {
            speechRecognizer_ = platform::SpeechRecognizer::make(locale, this);
            if (speechRecognizer_) {
                connect(speechRecognizer_, &platform::SpeechRecognizer::recognized, this, &SFButton::recognized);
                connect(speechRecognizer_, &platform::SpeechRecognizer::failed, this, &SFButton::recognitionFailed);
            }
        }
        std::optional<SFButtonError> refusal;
        if (!speechRecognizer_)
            refusal = SFButtonError::invalid(locale);
        else if (!speechRecognizer_->isAvailable())
            refusal = SFButtonError::notAvailable();
        else if (!QFileInfo::exists(path))
            refusal = SFButtonError::cancelled(SFButtonError::CancellationReason::user);
        else if (speechRecognizer_->recognize(path, contextualStrings))
            return;
        else
            refusal = SFButtonError::notAvailable();
        pendingRecognitions_.removeFirst();
        if (pendingRecognitions_.isEmpty())
            setIndicatorRunning(false);
        const bool fileGone = refusal->kind() == SFButtonError::Kind::cancelled;
        report(fileGone ? std::nullopt : std::optional<QUrl>(url), std::nullopt, refusal);
    }
    setIndicatorRunning(false);
}

void SFButton::recognized(const QString &path, const platform::SpeechRecognitionResult &result)
{
    if (!pendingRecognitions_.isEmpty() && pendingRecognitions_.first() == path)
        pendingRecognitions_.removeFirst();
    if (pendingRecognitions_.isEmpty())
        setIndicatorRunning(false);
    report(QUrl::fromLocalFile(path), result, std::nullopt);
    recognizeNext();
}

void SFButton::recognitionFailed(const QString &path, const QString &why)
{
    qCDebug(speechLog) << "recognition failed:" << why;
    if (!pendingRecognitions_.isEmpty() && pendingRecognitions_.first() == path)
        pendingRecognitions_.removeFirst();
    if (pendingRecognitions_.isEmpty())
        setIndicatorRunning(false);
    report(QUrl::fromLocalFile(path), std::nullopt, SFButtonError::unknown(why));
    recognizeNext();
}

void SFButton::play(bool showsWaveform)
{
    if (recordURL_.isEmpty() || !QFileInfo::exists(recordURL_.toLocalFile())) {
        report(std::nullopt, std::nullopt, SFButtonError::cancelled(SFButtonError::CancellationReason::notFound));
        return;
    }
    if (state_ == State::Starting || state_ == State::Recording)
        return;
    platform::AudioModule *audio = platform::AudioDevices::module();
    platform::AudioRunListener listener;
    QPointer<SFButton> self(this);
    listener.finished = [self] {
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) self->playbackEnded(std::nullopt); }, Qt::QueuedConnection);
    };
    listener.failed = [self](const QString &why) {
        if (self)
            QMetaObject::invokeMethod(self, [self, why] { if (self) self->playbackEnded(why); }, Qt::QueuedConnection);
    };
    QString why = QStringLiteral("the audio module is missing");
    std::unique_ptr<platform::AudioPlayback> player;
    if (audio)
        player.reset(audio->play(recordURL_.toLocalFile(), std::move(listener), &why));
    if (!player) {
        report(std::nullopt, std::nullopt, SFButtonError::unknown(why));
        return;
    }
    player_ = std::move(player);
    state_ = State::Playing;
    if (showsWaveform) {
        playerLink_->setPaused(false);
        setWaveformVisible(true, animationDuration);
    }
}

void SFButton::pause()
{
    if (state_ != State::Playing)
        return;
    player_.reset();
    playerLink_->setPaused(true);
    state_ = State::Idle;
    setWaveformVisible(false, animationDuration);
}

void SFButton::playbackEnded(const std::optional<QString> &failure)
{
    if (state_ != State::Playing)
        return;
    player_.reset();
    playerLink_->setPaused(true);
    state_ = State::Idle;
    setWaveformVisible(false, animationDuration);
    if (playButton) {
        playButton->setFont(platform::IconGlyphs::fontFor(QStringLiteral("play"), 25));
        playButton->setText(platform::IconGlyphs::text(QStringLiteral("play")));
        playButton->setProperty("tag", 0);
    }
    if (failure)
        report(std::nullopt, std::nullopt, SFButtonError::unknown(*failure));
}

void SFButton::updateLevel()
{
    float power = -160.0f;
    if (state_ == State::Recording && take_)
        power = take_->averagePower();
    else if (state_ == State::Playing && player_)
        power = player_->averagePower();
    else
        return;
    if (waveformView_)
        waveformView_->updateWithLevel(AudioMeterTick::levelOf(power));
}

void SFButton::setWaveformVisible(bool visible, double duration)
{
    if (!shouldHideWaveform || !waveformView_)
        return;
    if (fade_)
        fade_->stop();
    const qreal target = visible ? 1.0 : 0.0;
    const int ms = platform::Animations::enabled() ? int(duration * 1000) : 0;
    if (ms <= 0) {
        waveformView_->setAlpha(target);
        return;
    }
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(ms);
    fade_->setStartValue(waveformView_->alpha());
    fade_->setEndValue(target);
    QPointer<SFWaveformView> view(waveformView_);
    connect(fade_, &QVariantAnimation::valueChanged, this, [view](const QVariant &value) {
        if (view)
            view->setAlpha(value.toReal());
    });
    fade_->start(QAbstractAnimation::DeleteWhenStopped);
}

void SFButton::setIndicatorRunning(bool running)
{
    if (!activityIndicatorView_)
        return;
    if (running)
        activityIndicatorView_->startAnimating();
    else
        activityIndicatorView_->stopAnimating();
}

void SFButton::report(const std::optional<QUrl> &url, const std::optional<platform::SpeechRecognitionResult> &result,
                      const std::optional<SFButtonError> &error)
{
    QObject *context = queue ? queue.data() : this;
    ResultHandler results = resultHandler;
    ErrorHandler errors = errorHandler;
    QMetaObject::invokeMethod(
        context,
        [results, errors, url, result, error] {
            if (url && results)
                results(*url, result);
            if (error && errors)
                errors(error);
        },
        Qt::AutoConnection);
}
