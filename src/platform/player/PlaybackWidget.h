#pragma once

#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;

namespace platform {

// One file played: the pictures of a video over a play/pause button, a position bar and the
// time played. Plays from the start as soon as it is made; stops when it goes.
class PlaybackWidget : public QWidget {
    Q_OBJECT
public:
    PlaybackWidget(const QString &path, bool showsPicture, QWidget *parent);
    ~PlaybackWidget() override;

    qint64 position() const;
    QString error() const { return error_; }

private:
    void showPosition(qint64 position);
    void showState();

    QMediaPlayer *player_;
    QAudioOutput *audio_;
    QPushButton *toggle_;
    QSlider *bar_;
    QLabel *time_;
    QString error_;
};

} // namespace platform
