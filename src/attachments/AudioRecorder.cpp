#include "attachments/AudioRecorder.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ViewGeometry.h"
#include "site/Bundle.h"
#include "ui/SFWaveformView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRecordSize = 56;
constexpr int kButtonSize = 44;
const char *const kGlyph = "glyph";
const char *const kTitleColor = "titleColor";
const char *const kTag = "tag";

QColor audioRecorderNamed(const char *name) { return platform::NamedColors::color(QString::fromLatin1(name)); }

QPushButton *iconButton(const QString &objectName, qreal glyphSize, int side, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(platform::IconGlyphs::font(glyphSize));
    return button;
}

} // namespace

AudioRecorder::AudioRecorder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("audioRecorder"));
    waveView = new SFWaveformView(this);
    waveView->setMinimumHeight(64);
    platform::Accessibility::setDecorative(waveView);

    labelCounter = new QLabel(this);
    labelCounter->setObjectName(QStringLiteral("labelCounter"));
    labelCounter->setAlignment(Qt::AlignCenter);
    labelCounter->setFont(platform::Fonts::systemFont(17));
    labelCounter->setAccessibleName(Bundle::localized(QStringLiteral("recorderElapsed")));

    buttonDelete = iconButton(QStringLiteral("buttonDelete"), 20, kButtonSize, this);
    buttonRecord = iconButton(QStringLiteral("buttonRecord"), 25, kRecordSize, this);
    buttonStop = iconButton(QStringLiteral("buttonStop"), 20, kButtonSize, this);
    buttonPlay = iconButton(QStringLiteral("buttonPlay"), 20, kButtonSize, this);
    setGlyph(buttonRecord, QStringLiteral("record"), QStringLiteral("recorderRecord"));
    setGlyph(buttonPlay, QStringLiteral("play"), QStringLiteral("recorderPlay"));
    setGlyph(buttonDelete, QStringLiteral("delete"), QStringLiteral("recorderDelete"));
    setGlyph(buttonStop, QStringLiteral("stop"), QStringLiteral("recorderStop"));
    setTitleColor(buttonRecord, Qt::white);
    setTitleColor(buttonPlay, audioRecorderNamed("MainColor"));
    setTitleColor(buttonDelete, audioRecorderNamed("AlertBackColor"));
    setTitleColor(buttonStop, audioRecorderNamed("MainColor"));
    buttonPlay->setProperty(kTag, int(NothingPlays));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    buttons->addStretch(1);
    for (QPushButton *button : {buttonDelete, buttonRecord, buttonStop, buttonPlay})
        buttons->addWidget(button, 0, Qt::AlignVCenter);
    buttons->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    column->addWidget(waveView, 1);
    column->addWidget(labelCounter);
    column->addLayout(buttons);

    platform::ViewGeometry::addBottomBorder(this, audioRecorderNamed("LightGreyColor"), 0, 1);
    applyLook(State::Ready);
}

void AudioRecorder::applyLook(State state)
{
    switch (state) {
    case State::Ready:
        setGlyph(buttonRecord, QStringLiteral("record"), QStringLiteral("recorderRecord"));
        buttonRecord->setEnabled(true);
        setTitleColor(buttonRecord, Qt::white);
        buttonPlay->setVisible(false);
        buttonStop->setVisible(false);
        buttonDelete->setVisible(false);
        labelCounter->setText(counterText(0));
        break;
    case State::Recording:
    case State::RecordingPaused:
        if (state == State::Recording)
            setGlyph(buttonRecord, QStringLiteral("recording-pause"), QStringLiteral("recorderPause"));
        else
            setGlyph(buttonRecord, QStringLiteral("record"), QStringLiteral("recorderRecord"));
        buttonPlay->setVisible(false);
        buttonStop->setVisible(true);
        buttonDelete->setVisible(false);
        break;
    case State::Stopped:
    case State::EndedByRecorder:
        setGlyph(buttonRecord, QStringLiteral("record"), QStringLiteral("recorderRecord"));
        if (state == State::Stopped) {
            // One recording at a time: it has to be deleted before the next.
            buttonRecord->setEnabled(false);
            setTitleColor(buttonRecord, audioRecorderNamed("LightGreyColor"));
        }
        buttonPlay->setVisible(true);
        buttonStop->setVisible(false);
        buttonDelete->setVisible(true);
        break;
    case State::Playing:
    case State::NotPlaying: {
        const bool playing = state == State::Playing;
        setGlyph(buttonPlay, playing ? QStringLiteral("playback-pause") : QStringLiteral("play-symbol"),
                 playing ? QStringLiteral("recorderStopPlayback") : QStringLiteral("recorderPlay"));
        buttonPlay->setProperty(kTag, int(playing ? Plays : NothingPlays));
        buttonPlay->setVisible(true);
        buttonStop->setVisible(false);
        buttonDelete->setVisible(true);
        break;
    }
    }
}

int AudioRecorder::playTag() const { return buttonPlay->property(kTag).toInt(); }

QString AudioRecorder::counterText(qint64 seconds)
{
    const qint64 whole = std::max<qint64>(seconds, 0);
    return QString::asprintf("%02lld:%02lld:%02lld", whole / 3600, (whole % 3600) / 60, whole % 60);
}

QString AudioRecorder::glyphOf(const QPushButton *button) { return button->property(kGlyph).toString(); }

QColor AudioRecorder::titleColorOf(const QPushButton *button) { return button->property(kTitleColor).value<QColor>(); }

void AudioRecorder::setGlyph(QPushButton *button, const QString &glyph, const QString &nameKey)
{
    button->setProperty(kGlyph, glyph);
    button->setText(platform::IconGlyphs::text(glyph));
    button->setAccessibleName(Bundle::localized(nameKey));
}

void AudioRecorder::setTitleColor(QPushButton *button, const QColor &color)
{
    button->setProperty(kTitleColor, color);
    // The record button is the round one the others stand around.
    const QString ground = button == buttonRecord
                               ? QStringLiteral("background: %1; border-radius: %2px;")
                                     .arg(audioRecorderNamed(button->isEnabled() ? "AlertBackColor" : "SeparatorColor")
                                              .name())
                                     .arg(kRecordSize / 2)
                               : QStringLiteral("background: transparent;");
    // The size is the style sheet's too: a sheet around the panel sizes its buttons otherwise.
    const QString side = QStringLiteral("min-width: %1px; max-width: %1px; min-height: %2px; max-height: %2px; padding: 0;")
                             .arg(button->width())
                             .arg(button->height());
    button->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; color: %3; }")
                              .arg(ground, side, color.name(QColor::HexArgb)));
}
