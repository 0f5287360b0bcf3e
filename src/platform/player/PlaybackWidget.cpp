/*
 * Plays one local file with a play/pause button, a position slider and a time label, plus a
 * picture area when asked for. The constructor wires everything and then starts playback. From
 * there the player's signals drive the display through showPosition and showState, while the
 * controls only send requests to the player. An error text, once set, keeps the button disabled.
 */
#include "platform/player/PlaybackWidget.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace platform {

namespace {

// Minutes are not split into hours: 125000 ms gives "2:05" and 3600000 ms gives "60:00". Negative
// input counts as zero.
QString clockText(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

PlaybackWidget::PlaybackWidget(const QString &path, bool showsPicture, QWidget *parent)
    : QWidget(parent), player_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)),
      toggle_(new QPushButton(this)), bar_(new QSlider(Qt::Horizontal, this)), time_(new QLabel(this))
{
    setObjectName(QStringLiteral("mediaPlayback"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (showsPicture) {
        auto *video = new QVideoWidget(this);
        video->setObjectName(QStringLiteral("mediaPlaybackPicture"));
        video->setFocusPolicy(Qt::NoFocus);
        player_->setVideoOutput(video);
        column->addWidget(video, 1);
    } else {
        // With the second stretch below, this centres the controls vertically when there is no
        // picture.
        column->addStretch(1);
    }
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(12, 8, 12, 12);
    toggle_->setObjectName(QStringLiteral("mediaPlaybackToggle"));
    toggle_->setFlat(true);
    toggle_->setCursor(Qt::PointingHandCursor);
    bar_->setObjectName(QStringLiteral("mediaPlaybackPosition"));
    time_->setObjectName(QStringLiteral("mediaPlaybackTime"));
    controls->addWidget(toggle_);
    controls->addWidget(bar_, 1);
    controls->addWidget(time_);
    column->addLayout(controls);
    if (!showsPicture)
        column->addStretch(1);

    player_->setAudioOutput(audio_);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            player_->play();
    });
    // sliderMoved comes only from the user's dragging, so the setValue call in showPosition does
    // not seek the player.
    connect(bar_, &QSlider::sliderMoved, this, [this](int value) { player_->setPosition(value); });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        // The range is set before the position is shown because a slider clamps its value to its
        // range. Milliseconds beyond INT_MAX are capped, as the slider holds an int.
        bar_->setRange(0, int(qMin<qint64>(duration, INT_MAX)));
        showPosition(player_->position());
    });
    connect(player_, &QMediaPlayer::positionChanged, this, &PlaybackWidget::showPosition);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &PlaybackWidget::showState);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &message) {
        // The fallback keeps error_ non-empty, which is what showState tests to disable the
        // button.
        error_ = message.isEmpty() ? QStringLiteral("the file cannot be played") : message;
        showState();
    });
    showState();
    showPosition(0);
    // The source is set after the connections so that signals raised while loading reach the
    // handlers.
    player_->setSource(QUrl::fromLocalFile(path));
    player_->play();
}

// Runs before the base class deletes the child objects, so signals raised by stop() still find the
// slider and label.
PlaybackWidget::~PlaybackWidget() { player_->stop(); }

qint64 PlaybackWidget::position() const { return player_->position(); }

void PlaybackWidget::showPosition(qint64 position)
{
    // While the user holds the handle, playback must not pull it away; the time label still
    // follows the player.
    if (!bar_->isSliderDown())
        bar_->setValue(int(qMin<qint64>(position, INT_MAX)));
    time_->setText(clockText(position) + QStringLiteral(" / ") + clockText(player_->duration()));
}

void PlaybackWidget::showState()
{
    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
    toggle_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    toggle_->setProperty("playing", playing);
    toggle_->setEnabled(error_.isEmpty());
}

} // namespace platform
