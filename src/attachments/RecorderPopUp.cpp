#include "attachments/RecorderPopUp.h"

#include "attachments/AttachmentPermission.h"
#include "attachments/AudioMeterTick.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AudioDevices.h"
#include "platform/core/AudioModule.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>

namespace {

Q_LOGGING_CATEGORY(recorderLog, "kelvaron.recorder")

platform::Clock &recorderClock()
{
    static platform::SystemClock system;
    platform::Clock *injected = platform::Services::current().clock;
    return injected ? *injected : system;
}

} // namespace

RecorderPopUp::RecorderPopUp(Record record, QObject *parent) : platform::ViewController(parent), record_(std::move(record)) {}

RecorderPopUp::~RecorderPopUp()
{
    meterTimer_.reset();
    player_.reset();
    recorder_.reset();
    if (!handedOver_)
        removeRecording();
}

RecorderPopUp *RecorderPopUp::setRecorderPopUp(platform::AlertController *alert, Completion completion)
{
    if (!alert)
        return nullptr;
    auto box = std::make_shared<std::optional<QUrl>>();
    // The action is made after the pop-up, which enables it.
    auto action = std::make_shared<QPointer<platform::AlertAction>>();
    auto *popUp = new RecorderPopUp([box, action](const std::optional<QUrl> &url) {
        *box = url;
        if (*action)
            (*action)->setEnabled(url.has_value());
    });
    QPointer<RecorderPopUp> held(popUp);
    auto *add = new platform::AlertAction(
        Bundle::localized(QStringLiteral("add")), platform::AlertAction::Style::Default,
        [box, held, completion](platform::AlertAction *) {
            if (held)
                held->handOver();
            if (completion)
                completion(*box);
        },
        alert);
    add->setEnabled(false);
    *action = add;
    alert->setContentViewController(popUp);
    alert->addAction(add);
    // A tap beside the sheet or Escape is easily made by mistake: a recording is not lost
    // to it without a question.
    QPointer<platform::AlertController> sheet(alert);
    alert->setDismissalCheck([held, sheet] {
        if (!held || !sheet)
            return true;
        return held->mayDiscard([sheet] {
            if (!sheet)
                return;
            for (platform::AlertAction *a : sheet->actions())
                if (a->style() == platform::AlertAction::Style::Cancel && sheet->triggerAction(a))
                    return;
            sheet->dismiss(true);
        });
    });
    return popUp;
}

QString RecorderPopUp::recordingFileName(const QDateTime &time, const QString &displayName)
{
    return QLocale().toString(time, QStringLiteral("yyyy-MM-dd_a_HH-mm-ss")) + QLatin1Char('_')
           + QString(displayName).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".wav");
}

QWidget *RecorderPopUp::loadView()
{
    fieldView_ = new AudioRecorder;
    // The sheet's content is white, whatever the sheet's own ground.
    fieldView_->setAutoFillBackground(true);
    QPalette palette = fieldView_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    fieldView_->setPalette(palette);
    connect(fieldView_->buttonRecord, &QPushButton::clicked, this, &RecorderPopUp::recordPlay);
    connect(fieldView_->buttonStop, &QPushButton::clicked, this, &RecorderPopUp::stop);
    connect(fieldView_->buttonPlay, &QPushButton::clicked, this, &RecorderPopUp::play);
    connect(fieldView_->buttonDelete, &QPushButton::clicked, this, &RecorderPopUp::deleteRecord);
    meterTimer_ = std::make_unique<AudioMeterTick>(recorderClock(), fieldView_, this);
    return fieldView_;
}

void RecorderPopUp::show(AudioRecorder::State state)
{
    state_ = state;
    if (fieldView_)
        fieldView_->applyLook(state);
}

void RecorderPopUp::startMeter()
{
    if (!meterTimer_)
        return;
    meterTimer_->start([this]() -> std::optional<AudioMeterTick::Reading> {
        if (recorder_ && recorder_->isRecording())
            return AudioMeterTick::Reading{recorder_->seconds(), recorder_->averagePower()};
        if (player_ && player_->isPlaying())
            return AudioMeterTick::Reading{player_->seconds(), player_->averagePower()};
        return std::nullopt;
    });
}

QString RecorderPopUp::newRecordingPath() const
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString folder = paths ? paths->tempDir() : QDir::tempPath();
    const QString name = recordingFileName(recorderClock().now(), QGuiApplication::applicationDisplayName());
    // A second note within the same second must not overwrite a kept first one.
    QString path = QDir(folder).filePath(name);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(name.chopped(4) + QStringLiteral("-%1.wav").arg(n));
    return path;
}

void RecorderPopUp::recordPlay()
{
    using State = AudioRecorder::State;
    if (state_ == State::Stopped || state_ == State::Playing || state_ == State::NotPlaying)
        return;   // one recording at a time: the kept one is deleted first
    player_.reset();
    if (!recorder_) {
        platform::AudioModule *audio = platform::AudioDevices::module();
        const QString path = newRecordingPath();
        QString why = audio ? QString() : QStringLiteral("the audio module is missing");
        platform::AudioRunListener listener;
        QPointer<RecorderPopUp> self(this);
        listener.failed = [self](const QString &reason) {
            qCDebug(recorderLog) << "recording failed:" << reason;
            // The recorder reports from inside its own call: it goes on the next turn.
            if (self)
                QMetaObject::invokeMethod(self, [self] { if (self) self->recordingFailed(); }, Qt::QueuedConnection);
        };
        if (audio)
            recorder_.reset(audio->record(path, std::move(listener), &why));
        if (!recorder_) {
            qCDebug(recorderLog) << "recording did not start:" << why;
            refuseRecording();
            return;
        }
        soundFileURL_ = QUrl::fromLocalFile(path);
        show(State::Recording);
        startMeter();
        return;
    }
    if (recorder_->isRecording()) {
        recorder_->pause();
        meterTimer_->stop();
        show(State::RecordingPaused);
        return;
    }
    recorder_->resume();
    show(State::Recording);
    startMeter();
}

void RecorderPopUp::refuseRecording()
{
    // Nothing was, or is any longer, being recorded: the panel stays ready to try again.
    meterTimer_->stop();
    recorder_.reset();
    removeRecording();
    show(AudioRecorder::State::Ready);
    AttachmentPermission::presentDenied(AttachmentPermission::Kind::audio, parentViewController());
}

void RecorderPopUp::recordingFailed()
{
    if (!recorder_)
        return;
    // The failed take has closed its file: what it holds up to the failure is the user's.
    const bool recordedSomething = recorder_->seconds() > 0;
    meterTimer_->stop();
    recorder_.reset();
    if (!recordedSomething || !QFileInfo(soundFileURL_.toLocalFile()).size()) {
        refuseRecording();
        return;
    }
    show(AudioRecorder::State::Stopped);
    if (record_)
        record_(soundFileURL_);
    auto *notice = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("recordingInterrupted")),
                                                 platform::AlertController::Style::Alert);
    notice->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Cancel);
    if (platform::ViewController *sheet = parentViewController())
        sheet->present(notice, true);
    else
        delete notice;
}

void RecorderPopUp::unfinished()
{
    // The microphone was there all along: the disk said no (a full temporary folder). What
    // reached the file is the user's; an empty file is nothing to keep.
    recorder_.reset();
    const bool wroteSomething = QFileInfo(soundFileURL_.toLocalFile()).size() > 0;
    if (wroteSomething) {
        show(AudioRecorder::State::Stopped);
        if (record_)
            record_(soundFileURL_);
    } else {
        removeRecording();
        show(AudioRecorder::State::Ready);
    }
    auto *notice = new platform::AlertController(QString(),
                                                 Bundle::localized(wroteSomething ? QStringLiteral("recordingNotFinished")
                                                                                  : QStringLiteral("recordingNotWritten")),
                                                 platform::AlertController::Style::Alert);
    notice->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Cancel);
    if (platform::ViewController *sheet = parentViewController())
        sheet->present(notice, true);
    else
        delete notice;
}

bool RecorderPopUp::holdsRecording() const
{
    return !handedOver_ && !soundFileURL_.isEmpty() && QFileInfo::exists(soundFileURL_.toLocalFile());
}

bool RecorderPopUp::mayDiscard(std::function<void()> discard)
{
    if (!holdsRecording())
        return true;
    if (recorder_ && recorder_->isRecording()) {
        recorder_->pause();
        meterTimer_->stop();
        show(AudioRecorder::State::RecordingPaused);
    } else if (state_ == AudioRecorder::State::Playing) {
        meterTimer_->stop();
        player_.reset();
        show(AudioRecorder::State::NotPlaying);
    }
    auto *question = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("discardRecording")),
                                                   platform::AlertController::Style::Alert);
    question->addAction(Bundle::localized(QStringLiteral("discard")), platform::AlertAction::Style::Destructive,
                        [discard = std::move(discard)](platform::AlertAction *) {
                            if (discard)
                                discard();
                        });
    question->addAction(Bundle::localized(QStringLiteral("keep")), platform::AlertAction::Style::Cancel);
    if (platform::ViewController *sheet = parentViewController())
        sheet->present(question, true);
    else
        delete question;
    return false;
}

void RecorderPopUp::stop()
{
    if (!recorder_)
        return;
    meterTimer_->stop();
    player_.reset();
    if (!recorder_->stop()) {
        qCDebug(recorderLog) << "the recording's file could not be finished";
        unfinished();
        return;
    }
    show(AudioRecorder::State::Stopped);
    if (record_)
        record_(soundFileURL_);
}

void RecorderPopUp::play()
{
    using State = AudioRecorder::State;
    if (soundFileURL_.isEmpty() || (state_ != State::Stopped && state_ != State::Playing && state_ != State::NotPlaying))
        return;
    if (fieldView_->playTag() == AudioRecorder::Plays) {
        // The next play starts from the beginning again.
        meterTimer_->stop();
        player_.reset();
        show(State::NotPlaying);
        return;
    }
    platform::AudioModule *audio = platform::AudioDevices::module();
    platform::AudioRunListener listener;
    QPointer<RecorderPopUp> self(this);
    listener.finished = [self] {
        if (self && self->state_ == AudioRecorder::State::Playing) {
            self->meterTimer_->stop();
            self->show(AudioRecorder::State::NotPlaying);
        }
    };
    listener.failed = [finished = listener.finished](const QString &why) {
        qCDebug(recorderLog) << "playback failed:" << why;
        finished();
    };
    QString why;
    player_.reset();
    if (audio)
        player_.reset(audio->play(soundFileURL_.toLocalFile(), std::move(listener), &why));
    if (!player_) {
        qCDebug(recorderLog) << "playback did not start:" << why;
        return;
    }
    show(State::Playing);
    startMeter();
}

void RecorderPopUp::deleteRecord()
{
    if (state_ == AudioRecorder::State::Playing) {
        meterTimer_->stop();
        player_.reset();
        show(AudioRecorder::State::NotPlaying);
    }
    auto *question = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("deleteRecorder")),
                                                   platform::AlertController::Style::Alert);
    QPointer<RecorderPopUp> self(this);
    question->addAction(Bundle::localized(QStringLiteral("delete")), platform::AlertAction::Style::Default,
                        [self](platform::AlertAction *) {
                            if (!self)
                                return;
                            if (self->record_)
                                self->record_(std::nullopt);
                            self->player_.reset();
                            self->recorder_.reset();
                            self->removeRecording();
                            self->show(AudioRecorder::State::Ready);
                        });
    question->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    if (platform::ViewController *sheet = parentViewController())
        sheet->present(question, true);
    else
        delete question;
}

void RecorderPopUp::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    if (meterTimer_)
        meterTimer_->stop();
    player_.reset();
    // The file is finished, whether or not it is handed on.
    if (recorder_)
        recorder_->stop();
}

void RecorderPopUp::removeRecording()
{
    if (soundFileURL_.isEmpty())
        return;
    const QString path = soundFileURL_.toLocalFile();
    if (QFileInfo::exists(path) && !QFile::remove(path))
        qCDebug(recorderLog) << "could not remove the recording" << path;
    soundFileURL_.clear();
}
