/*
 * Turns a stream of levels into moving sine curves and paints them. updateWithLevel stores the new
 * phase and amplitude and schedules a repaint. paintEvent then takes one snapshot through shape()
 * and has curvePoints work out each curve from it, so all curves of a frame share the same state.
 */
#include "ui/SFWaveformView.h"

#include "platform/ui/NamedColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

SFWaveformView::SFWaveformView(QWidget *parent)
    : QWidget(parent), waveColor(platform::NamedColors::color(QStringLiteral("MainColor")))
{
    setObjectName(QStringLiteral("waveView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumHeight(40);
}

void SFWaveformView::updateWithLevel(qreal level)
{
    phase_ += phaseShift;
    amplitude_ = std::max(level, idleAmplitude);
    update();
}

int SFWaveformView::curveCount() const { return numberOfWaves < 1 ? 1 : numberOfWaves + 1; }

SFWaveformView::Shape SFWaveformView::shape() const
{
    return Shape{qreal(width()), qreal(height()), amplitude_, phase_, frequency, density, numberOfWaves};
}

qreal SFWaveformView::amplitudeFactor(int index, int numberOfWaves)
{
    // Without waves to spread over, the one curve is the first.
    const qreal progress = numberOfWaves < 1 ? 1.0 : 1.0 - qreal(index) / qreal(numberOfWaves);
    // With 5 waves the indexes 0 to 5 give 1, 0.7, 0.4, 0.1, -0.2 and -0.5; a negative factor
    // mirrors the curve about the middle line.
    return 1.5 * progress - 0.5;
}

QList<QPointF> SFWaveformView::curvePoints(const Shape &shape, int index)
{
    QList<QPointF> points;
    // A view without width or a step that never moves on has nothing to draw.
    if (shape.width <= 0 || shape.density <= 0)
        return points;
    const qreal halfHeight = shape.height / 2;
    const qreal mid = shape.width / 2;
    // Keeps 4 points free above and below for the thickness of the line.
    const qreal maxAmplitude = halfHeight - 4;
    const qreal normedAmplitude = amplitudeFactor(index, shape.numberOfWaves) * shape.amplitude;
    // Rounded up to reach the right edge: width 102 and density 5 give 21 steps, the last at 105.
    const int steps = int(std::ceil(shape.width / shape.density));
    points.reserve(steps + 1);
    for (int step = 0; step <= steps; ++step) {
        const qreal x = step * shape.density;
        // A parabola: 0 at x = 0 and x = width, 1 in the middle.
        const qreal scaling = 1 - std::pow((x - mid) / mid, 2);
        // frequency counts the full waves across the width. A falling phase moves the curves to
        // the right.
        const float angle = float(2 * std::numbers::pi * (x / shape.width) * shape.frequency + shape.phase);
        points.append(QPointF(x, halfHeight + maxAmplitude * scaling * normedAmplitude * std::sin(angle)));
    }
    return points;
}

void SFWaveformView::setAlpha(qreal alpha)
{
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    update();
}

void SFWaveformView::paintEvent(QPaintEvent *)
{
    if (alpha_ <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(alpha_);
    painter.setRenderHint(QPainter::Antialiasing);
    const Shape now = shape();
    for (int i = 0; i < curveCount(); ++i) {
        const QList<QPointF> points = curvePoints(now, i);
        if (points.isEmpty())
            continue;
        QPainterPath path(points.first());
        for (qsizetype p = 1; p < points.size(); ++p)
            path.lineTo(points.at(p));
        // The thick first curve is painted first, so the thin ones lie over it.
        painter.setPen(QPen(waveColor, i == 0 ? primaryWaveLineWidth : secondaryWaveLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}
