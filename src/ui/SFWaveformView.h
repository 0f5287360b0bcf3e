#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

// The level meter of the voice recorder and of speech input: a few sine curves across the
// view whose height follows the last level handed in and whose phase moves with every level,
// so that even silence keeps them moving.
class SFWaveformView : public QWidget {
    Q_OBJECT
public:
    // What one curve depends on; the same shape always gives the same points.
    struct Shape {
        qreal width = 0;
        qreal height = 0;
        qreal amplitude = 0;
        qreal phase = 0;
        qreal frequency = 0;
        qreal density = 0;
        int numberOfWaves = 0;
    };

    explicit SFWaveformView(QWidget *parent = nullptr);

    QColor waveColor;
    int numberOfWaves = 5;
    qreal primaryWaveLineWidth = 3.0;
    qreal secondaryWaveLineWidth = 1.0;
    qreal idleAmplitude = 0.01;
    qreal frequency = 1.5;
    qreal density = 5.0;
    qreal phaseShift = -0.15;

    qreal amplitude() const { return amplitude_; }
    // How opaque the curves are drawn, from 0 to 1: at 0 nothing shows and the view keeps its
    // place (an opacity effect would misdraw inside cards that cast a shadow).
    qreal alpha() const { return alpha_; }
    void setAlpha(qreal alpha);
    qreal phase() const { return phase_; }

    // A level from 0 to 1 (louder is drawn taller): the phase moves on and the curves
    // follow the level, never lower than idleAmplitude.
    void updateWithLevel(qreal level);

    // How many curves are drawn: one more than numberOfWaves, and at least one.
    int curveCount() const;
    Shape shape() const;
    // The points of curve index (0 the first and tallest), left to right every density
    // points up to the first step at or past the right edge, pinned to the middle line at
    // both edges.
    static QList<QPointF> curvePoints(const Shape &shape, int index);
    // How much of the amplitude curve index takes: 1 for the first, less for each next,
    // the last ones inverted.
    static qreal amplitudeFactor(int index, int numberOfWaves);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal phase_ = 0;
    qreal amplitude_ = 0.7;
    qreal alpha_ = 1.0;
};
