#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class SFWaveformView;

// The voice recorder's panel: record (pause, resume), stop, play and delete as icon
// buttons, the elapsed time and a waveform that follows the level. It shows what the
// recorder's state allows; the recorder drives it and owns the sound.
class AudioRecorder : public QWidget {
    Q_OBJECT
public:
    enum class State {
        Ready,            // nothing recorded (or the recording deleted)
        Recording,
        RecordingPaused,
        Stopped,          // the user ended the recording
        EndedByRecorder,  // the recorder ended it by itself
        Playing,
        NotPlaying,       // the playback ended or was stopped
    };
    Q_ENUM(State)

    // The play button's tag: whether a playback runs.
    enum PlayTag { NothingPlays = 0, Plays = 1 };

    explicit AudioRecorder(QWidget *parent = nullptr);

    QPushButton *buttonPlay = nullptr;
    QPushButton *buttonRecord = nullptr;
    QPushButton *buttonDelete = nullptr;
    QPushButton *buttonStop = nullptr;
    QLabel *labelCounter = nullptr;
    SFWaveformView *waveView = nullptr;

    // The buttons as the state allows: which are shown and enabled, their glyphs and colours.
    void applyLook(State state);
    int playTag() const;

    // Whole hours, minutes and seconds of the time: "01:02:03".
    static QString counterText(qint64 seconds);
    // The glyph a button shows (its IconGlyphs name) and the colour of its title.
    static QString glyphOf(const QPushButton *button);
    static QColor titleColorOf(const QPushButton *button);

private:
    void setGlyph(QPushButton *button, const QString &glyph, const QString &nameKey);
    void setTitleColor(QPushButton *button, const QColor &color);
};
