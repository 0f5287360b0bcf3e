#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "platform/ui/Color.h"

using namespace platform;

namespace {
struct Rgba {
    int r, g, b;
    double a;
};

// Components as bytes (the readers divide by 255, so bytes are exact).
Rgba bytes(const QColor &c)
{
    return {qRound(c.redF() * 255), qRound(c.greenF() * 255), qRound(c.blueF() * 255), c.alphaF()};
}

void expectColor(const QColor &c, Rgba want)
{
    const Rgba got = bytes(c);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
    EXPECT_NEAR(got.a, want.a, 1e-4);
}
} // namespace

TEST(ColorTest, StrictReaderAcceptsThreeOrSixDigitsOnly)
{
    const Rgba transparentWhite{255, 255, 255, 0};
    const struct {
        const char16_t *text;
        Rgba want;
    } cases[] = {
        {u"#FFF", {255, 255, 255, 1}},
        {u"FFF", {255, 255, 255, 1}},
        {u"ffffff", {255, 255, 255, 1}},
        {u"#F0A", {0xFF, 0x00, 0xAA, 1}},
        {u"#abc", {0xAA, 0xBB, 0xCC, 1}},
        {u"#42526E", {0x42, 0x52, 0x6E, 1}},
        {u"2E7B2F", {0x2E, 0x7B, 0x2F, 1}},
        {u"#FFFF", transparentWhite},
        {u"#FFFFFFFF", transparentWhite},
        {u"##123456", transparentWhite}, // only one "#" goes; seven characters are left
        {u"", transparentWhite},
        {u" #FFF", transparentWhite},    // no trimming in this reader: four characters
        {u"#GGHHII", transparentWhite},  // not hexadecimal: harmless, like a wrong length
        {u"#ééé", transparentWhite},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        expectColor(Color::fromHexString(QString::fromUtf16(c.text)), c.want);
    }
}

TEST(ColorTest, LenientReaderScansOneNumberAndTakesTheAlphaGiven)
{
    const struct {
        const char16_t *text;
        double alpha;
        Rgba want;
    } cases[] = {
        {u"  #42526E\n", 1.0, {0x42, 0x52, 0x6E, 1}},
        {u"E3E2E2", 1.0, {0xE3, 0xE2, 0xE2, 1}},
        {u"#cacaca", 0.5, {0xCA, 0xCA, 0xCA, 0.5}},
        {u"#abc", 1.0, {0x00, 0x0A, 0xBC, 1}},          // not expanded
        {u"#AABBCCDD", 1.0, {0xBB, 0xCC, 0xDD, 1}},     // the first byte is lost
        {u"0x42526E", 1.0, {0x42, 0x52, 0x6E, 1}},      // scanner prefix
        {u"#12zz", 1.0, {0x00, 0x00, 0x12, 1}},         // stops at the first non-digit
        {u"nothing", 0.3, {0, 0, 0, 0.3}},              // never fails: black
        {u"", 1.0, {0, 0, 0, 1}},
        {u"#FFFFFFFFFF", 1.0, {0xFF, 0xFF, 0xFF, 1}},   // too large: the largest 32-bit value
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        expectColor(Color::fromHexString(QString::fromUtf16(c.text), c.alpha), c.want);
    }
}

TEST(ColorTest, HexTextAndTests)
{
    const QColor e2 = Color::fromHexString(u"#e2e9ea"_qs);
    EXPECT_EQ(Color::hexString(e2, true), u"#E2E9EA"_qs);
    EXPECT_EQ(Color::hexString(e2, false), u"E2E9EA"_qs);
    EXPECT_EQ(Color::hexString(QColor::fromRgbF(0.999f, 0, 1), false), u"FE00FF"_qs) << "cut, not rounded";
    EXPECT_EQ(Color::hexString(QColor(), true), u"#000000"_qs);
    EXPECT_EQ(Color::rgbComponents(QColor()), (QList<qreal>{0, 0, 0}));

    EXPECT_FALSE(Color::isDarkColor(QColor(0x80, 0x80, 0x80)));
    EXPECT_TRUE(Color::isDarkColor(QColor(0x7F, 0x7F, 0x7F)));
    EXPECT_TRUE(Color::isNearBlack(QColor::fromRgbF(0.08f, 0.08f, 0.08f)));
    EXPECT_FALSE(Color::isNearBlack(QColor::fromRgbF(0.08f, 0.1f, 0.08f)));
    EXPECT_TRUE(Color::isNearBlackOrWhite(QColor::fromRgbF(0.92f, 0.95f, 1.0f)));

    EXPECT_TRUE(Color::contrastsWith(Qt::black, Qt::white));
    const auto grey = [](double luminance) { return QColor::fromRgbF(float(luminance), float(luminance), float(luminance)); };
    EXPECT_FALSE(Color::contrastsWith(grey(0.5), grey(0.6)));
    EXPECT_FALSE(Color::contrastsWith(grey(0.5), grey(0.5)));
    EXPECT_TRUE(Color::differsNoticeably(QColor::fromRgbF(0, 0, 0), QColor::fromRgbF(0, 0.26f, 0)));
    EXPECT_FALSE(Color::differsNoticeably(QColor::fromRgbF(0, 0, 0), QColor::fromRgbF(0.24f, 0.24f, 0.24f)));
}

TEST(ColorTest, OffsetsWrapHueAndClampTheRest)
{
    const struct {
        double hue, offset, want;
    } hues[] = {{0.9, 0.3, 0.2}, {0.25, -2.5, 0.75}, {0.5, 0.5, 1.0}};
    for (const auto &h : hues) {
        SCOPED_TRACE(h.offset);
        const QColor shifted = Color::shiftedHsb(QColor::fromHsvF(float(h.hue), 1, 1), h.offset, 0, 0, 0);
        EXPECT_NEAR(shifted.toHsv().hsvHueF(), h.want, 1e-3);
    }
    const QColor clamped = Color::shiftedHsb(QColor::fromHsvF(0.5f, 0.5f, 0.5f, 0.5f), 0, 0.9, -0.9, 0.6);
    EXPECT_NEAR(clamped.toHsv().hsvSaturationF(), 1.0, 1e-3);
    EXPECT_NEAR(clamped.toHsv().valueF(), 0.0, 1e-3);
    EXPECT_NEAR(clamped.alphaF(), 1.0, 1e-3);
    expectColor(Color::shiftedRgb(QColor(0x10, 0x20, 0xF0), 0.5, -1, 0.5, -0.25), {0x10 + 128, 0, 255, 0.75});
    expectColor(Color::shiftedByRGBOf(QColor(10, 20, 30, 128), QColor(1, 2, 3, 255)), {11, 22, 33, 128 / 255.0});

    EXPECT_NEAR(Color::withSaturation(QColor::fromHsvF(0.3f, 0.1f, 0.8f), 0.4).toHsv().hsvSaturationF(), 0.4, 1e-3);
    EXPECT_NEAR(Color::withSaturation(QColor::fromHsvF(0.3f, 0.6f, 0.8f), 0.4).toHsv().hsvSaturationF(), 0.6, 1e-3);

    const QLinearGradient g = Color::makeGradientLayer({Qt::red, Qt::green, Qt::blue});
    ASSERT_EQ(g.stops().size(), 3);
    EXPECT_EQ(g.stops()[1], QGradientStop(0.5, QColor(Qt::green)));
    const QLinearGradient flipped = Color::makeGradientLayer({Qt::red}, [](QLinearGradient l) {
        l.setStart(0, 0);
        return l;
    });
    EXPECT_EQ(flipped.start(), QPointF(0, 0));
}
