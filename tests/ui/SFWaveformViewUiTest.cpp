/*
 * Checks the waveform view both by numbers and by looking at its picture. updateWithLevel()
 * changes amplitude and phase, shape() hands out the view's current state, and the static
 * curvePoints() turns such a shape into the points of one curve, so the geometry can be tested
 * without drawing. The drawing tests grab the view and count coloured pixels instead.
 */
#include "ComponentGrab.h"
#include "support/UiDriver.h"

#include "platform/ui/NamedColors.h"
#include "ui/SFWaveformView.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// How far the curve strays from the middle line at most.
qreal tallest(const QList<QPointF> &points, qreal height)
{
    // Distances above and below the middle count alike: at height 80, points at y 10 and 65 stray
    // by 30 and 25, which gives 30. An empty list gives 0.
    qreal most = 0;
    for (const QPointF &p : points)
        most = std::max(most, std::abs(p.y() - height / 2));
    return most;
}

TEST(SFWaveformView, NeverFedItDrawsSixCurvesInTheMainColour)
{
    SFWaveformView view;
    view.resize(320, 80);
    EXPECT_DOUBLE_EQ(view.amplitude(), 0.7);
    EXPECT_EQ(view.curveCount(), 6);
    const QColor main = platform::NamedColors::color(QStringLiteral("MainColor"));
    EXPECT_EQ(view.waveColor, main);

    const QImage shown = view.grab().toImage();
    int mainColoured = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            mainColoured += shown.pixelColor(x, y).rgb() == main.rgb() ? 1 : 0;
    // One pixel in each of the 320 columns would make exactly 320, so the count has to show a line
    // thicker than that.
    EXPECT_GT(mainColoured, 320) << "the thick first curve at least spans the width";
    // Near the middle the six curves cross a column at six heights: count the strokes met.
    int strokes = 0;
    bool inStroke = false;
    // A quarter of the way across, well away from the edges where the curves meet on the middle
    // line.
    const int column = 80;
    for (int y = 0; y < shown.height(); ++y) {
        const bool inked = shown.pixelColor(column, y).blue() > 150 && shown.pixelColor(column, y).red() < 150;
        // Counts only the step from bare to inked, so a stroke several pixels high counts once:
        // bare, inked, inked, bare, inked makes 2.
        strokes += inked && !inStroke ? 1 : 0;
        inStroke = inked;
    }
    // Two curves that touch in this column merge into one stroke, so five are accepted for six
    // curves.
    EXPECT_GE(strokes, 5) << "the curves part from each other away from the edges";
    UiDriver::grab(&view, componentPicture(QStringLiteral("waveform-idle")));
}

TEST(SFWaveformView, ItsAlphaFadesTheCurvesAndAtZeroNothingShows)
{
    SFWaveformView view;
    view.resize(320, 80);
    const auto inkedPixels = [&view] {
        const QImage shown = view.grab().toImage();
        int inked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                inked += shown.pixelColor(x, y).blue() > 150 && shown.pixelColor(x, y).red() < 150 ? 1 : 0;
        return inked;
    };
    const int full = inkedPixels();
    ASSERT_GT(full, 320);
    view.setAlpha(0);
    EXPECT_EQ(inkedPixels(), 0);
    view.setAlpha(7);
    EXPECT_EQ(view.alpha(), 1.0) << "kept within 0 and 1";
    EXPECT_EQ(inkedPixels(), full);
}

TEST(SFWaveformView, ALevelSetsTheAmplitudeNeverBelowIdleAndEveryUpdateMovesThePhase)
{
    SFWaveformView view;
    view.resize(320, 80);
    view.updateWithLevel(0);
    EXPECT_DOUBLE_EQ(view.amplitude(), 0.01) << "silence keeps the idle amplitude";
    // The phase moves by -0.15 on each update whatever the level: silence has moved it once, and
    // the next update takes it to -0.30.
    EXPECT_DOUBLE_EQ(view.phase(), -0.15);
    view.updateWithLevel(0.5);
    EXPECT_DOUBLE_EQ(view.amplitude(), 0.5);
    EXPECT_DOUBLE_EQ(view.phase(), -0.30);
    const QList<QPointF> quiet = [] {
        SFWaveformView::Shape s{320, 80, 0.01, 0, 1.5, 5, 5};
        return SFWaveformView::curvePoints(s, 0);
    }();
    EXPECT_LT(tallest(quiet, 80), 1.0) << "nearly flat";

    view.updateWithLevel(2);
    // The bound is 36, half the height less 4. The level 2 is not cut down to 1, so the curve may
    // go beyond it.
    EXPECT_GT(tallest(SFWaveformView::curvePoints(view.shape(), 0), 80), 80 / 2 - 4)
        << "a level above one is drawn taller than the room meant for it";
}

TEST(SFWaveformView, ACurveRunsEveryDensityPointsToTheFirstStepPastTheEdgeAndIsPinnedAtBothEnds)
{
    struct Case {
        qreal width;
        qreal density;
        int points;
        qreal lastX;
    };
    // Points stand at 0, density, twice density and so on until the width is reached or passed:
    // width 10 with density 4 gives 0, 4, 8 and 12, so four points ending at 12.
    for (const Case &c : {Case{320, 5, 65, 320}, Case{322, 5, 66, 325}, Case{10, 4, 4, 12}}) {
        const SFWaveformView::Shape shape{c.width, 60, 0.7, 0.4, 1.5, c.density, 5};
        const QList<QPointF> points = SFWaveformView::curvePoints(shape, 0);
        ASSERT_EQ(points.size(), c.points) << c.width;
        EXPECT_DOUBLE_EQ(points.first().x(), 0);
        EXPECT_DOUBLE_EQ(points.last().x(), c.lastX);
        EXPECT_DOUBLE_EQ(points.first().y(), 30) << "on the middle line at the left edge";
        // Only a last point exactly on the edge returns to the middle line; one at 325 for width
        // 322 already lies beyond it.
        if (c.lastX == c.width) {
            EXPECT_NEAR(points.last().y(), 30, 1e-9) << "and at the right edge";
        }
        EXPECT_EQ(SFWaveformView::curvePoints(shape, 0), points) << "the same shape, the same points";
    }
    EXPECT_TRUE(SFWaveformView::curvePoints({0, 60, 0.7, 0, 1.5, 5, 5}, 0).isEmpty()) << "no width, nothing drawn";
}

TEST(SFWaveformView, EachNextCurveTakesLessOfTheAmplitudeAndFewerThanOneWaveIsOneCurve)
{
    // The factor falls by 0.3 for each curve and turns negative from the fifth curve on.
    const QList<qreal> expected{1.0, 0.7, 0.4, 0.1, -0.2, -0.5};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(SFWaveformView::amplitudeFactor(i, 5), expected[i], 1e-12) << i;

    SFWaveformView view;
    view.resize(200, 60);
    // With zero waves a division by their number would give NaN or infinity, hence the check that
    // each point is finite.
    view.numberOfWaves = 0;
    EXPECT_EQ(view.curveCount(), 1);
    EXPECT_DOUBLE_EQ(SFWaveformView::amplitudeFactor(0, 0), 1.0);
    const QList<QPointF> points = SFWaveformView::curvePoints(view.shape(), 0);
    ASSERT_FALSE(points.isEmpty());
    for (const QPointF &p : points)
        ASSERT_TRUE(std::isfinite(p.y()));
    EXPECT_FALSE(view.grab().isNull());
}

} // namespace
