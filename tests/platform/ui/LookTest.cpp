/*
 * Checks that fonts, colours, icon glyphs and images resolve by name. Tables pair a request with
 * its expected answer, and requests for unknown names show that the answer differs by kind: an
 * invalid colour, an empty glyph text, a null image or a placeholder pixmap. The font override and
 * the icon font's path are settings shared by the whole process, so calls made in one test can
 * reach into the next.
 */
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QResource>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"

using namespace platform;

TEST(FontsTest, SystemFontRequestsAnswerMontserratFaces)
{
    ASSERT_TRUE(Fonts::hasAppFaces()) << "the faces ship as resources";
    EXPECT_EQ(Fonts::family(), u"Montserrat"_qs);
    // Changes the application's default font too, which is why QApplication::font answers with the
    // new family below.
    Fonts::overrideSystemFonts();
    Fonts::overrideSystemFonts(); // a second call changes nothing
    EXPECT_TRUE(Fonts::isOverridden());
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), u"Montserrat"_qs);

    const struct {
        QFont font;
        const char16_t *face;
        int size;
    } cases[] = {
        {Fonts::systemFont(14), u"Montserrat-Regular", 14},
        {Fonts::boldSystemFont(16), u"Montserrat-Bold", 16},
        {Fonts::italicSystemFont(16), u"Montserrat-Italic", 16},
        {Fonts::named(u"Montserrat-Medium"_qs, 16), u"Montserrat-Medium", 16},
        {Fonts::named(u"Montserrat-SemiBold"_qs, 12), u"Montserrat-SemiBold", 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.face).toStdString());
        EXPECT_EQ(Fonts::faceName(c.font), QString::fromUtf16(c.face));
        EXPECT_EQ(c.font.pixelSize(), c.size);
        // QFontInfo tells which font the system really matched, whereas QFont only repeats the
        // request. Without it a missing face replaced by another would go unnoticed.
        const QFontInfo info(c.font);
        EXPECT_EQ(info.family(), u"Montserrat"_qs) << "the registered face is the one drawn";
        // The part after the dash is the style: "Montserrat-SemiBold" must be drawn in the style
        // "SemiBold".
        EXPECT_EQ(info.styleName(), QString::fromUtf16(c.face).section(u'-', 1));
        // Stored as they are, the faces are drawn from the program's image; compressed,
        // each would be unpacked whole onto the heap at start.
        const QResource file(u":/fonts/"_qs + QString::fromUtf16(c.face) + u".ttf"_qs);
        EXPECT_EQ(file.compressionAlgorithm(), QResource::NoCompression);
    }
}

TEST(FontsTest, PalatinoIsDrawnInItsSerifTwinNotInTheInterfaceFace)
{
    // The size is kept although the family is replaced, and the empty face name tells the font
    // apart from the Montserrat faces.
    const QFont font = Fonts::named(u"Palatino-Roman"_qs, 16);
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(Fonts::faceName(font).isEmpty()) << "not one of the interface's faces";
    // scripts/setup installs the twin; the look of the option lists depends on it. Its
    // Type 1 and OpenType files both name it, so the font database may add the foundry.
    EXPECT_TRUE(QFontInfo(font).family().startsWith(u"P052"_qs)) << QFontInfo(font).family().toStdString();
    EXPECT_FALSE(QFontInfo(font).italic());
}

TEST(FontsTest, DecodedFontsFollowTheirUsage)
{
    const QString usage = u"NSCTFontUIUsageAttribute"_qs;
    // A usage given as text decides the face, and pointSize becomes the pixel size unchanged. The
    // Demi usage answers Regular, although a SemiBold face can be had by name. With the number 7
    // as usage the name decides instead, and face is empty because DejaVu Serif is not one of the
    // interface's faces.
    const struct {
        QVariantMap descriptor;
        const char16_t *face; // empty: left as described
        int size;
    } cases[] = {
        {{{usage, u"CTFontRegularUsage"_qs}, {u"pointSize"_qs, 17}}, u"Montserrat-Regular", 17},
        {{{usage, u"CTFontEmphasizedUsage"_qs}, {u"pointSize"_qs, 17}}, u"Montserrat-Bold", 17},
        {{{usage, u"CTFontBoldUsage"_qs}, {u"pointSize"_qs, 13}}, u"Montserrat-Bold", 13},
        {{{usage, u"CTFontObliqueUsage"_qs}, {u"pointSize"_qs, 15}}, u"Montserrat-Italic", 15},
        {{{usage, u"CTFontMediumUsage"_qs}, {u"pointSize"_qs, 15}}, u"Montserrat-Medium", 15},
        {{{usage, u"CTFontDemiUsage"_qs}, {u"pointSize"_qs, 11}}, u"Montserrat-Regular", 11},
        // No usage, or one that is not a text: the font stays as named.
        {{{u"name"_qs, u"Montserrat-Bold"_qs}, {u"pointSize"_qs, 20}}, u"Montserrat-Bold", 20},
        {{{usage, 7}, {u"name"_qs, u"DejaVu Serif"_qs}, {u"pointSize"_qs, 20}}, u"", 20},
    };
    for (const auto &c : cases) {
        const QFont f = Fonts::decode(c.descriptor);
        SCOPED_TRACE(QString::fromUtf16(c.face).toStdString());
        EXPECT_EQ(Fonts::faceName(f), QString::fromUtf16(c.face));
        EXPECT_EQ(f.pixelSize(), c.size);
    }
    // The empty face name in the last case does not say which font was chosen, so the family is
    // checked here, this time without a pointSize.
    EXPECT_EQ(Fonts::decode({{usage, 7}, {u"name"_qs, u"DejaVu Serif"_qs}}).family(), u"DejaVu Serif"_qs);
}

TEST(LookTest, NamedColoursGlyphsAndImagesResolve)
{
    for (const char16_t *name : {u"MainColor", u"HeaderTextColor", u"AlertBackColor", u"TitleTextColor",
                                 u"SecondaryColor", u"DescriptionTextColor", u"TableCellsSelectionColor"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_TRUE(NamedColors::color(QString::fromUtf16(name)).isValid());
    }
    EXPECT_FALSE(NamedColors::color(u"NoSuchColor"_qs).isValid());

    for (const QString &name : IconGlyphs::names())
        EXPECT_FALSE(IconGlyphs::text(name).isEmpty()) << name.toStdString();
    EXPECT_TRUE(IconGlyphs::text(u"no-such-glyph"_qs).isEmpty());
    // The code point holds only while the icon font is available; without it the same name answers
    // an ordinary symbol, as the last test shows.
    if (IconGlyphs::available()) {
        EXPECT_EQ(IconGlyphs::text(u"remove"_qs), QString(QChar(0xF00D)));
    }
    // A drawn glyph leaves ink on a clear background.
    const QImage glyph = IconGlyphs::pixmap(u"checked"_qs, QSize(30, 30), Qt::black).toImage();
    // One pixel that is not fully transparent is enough, and both loops stop at it. An empty
    // pixmap would leave ink false.
    bool ink = false;
    for (int y = 0; y < glyph.height() && !ink; ++y)
        for (int x = 0; x < glyph.width() && !ink; ++x)
            ink = qAlpha(glyph.pixel(x, y)) > 0;
    EXPECT_TRUE(ink);

    for (const char16_t *name : {u"noInternet", u"noInternet_normal", u"noInternet_highlight", u"Authorization",
                                 u"customerRequestsError", u"default_user", u"loginBackground", u"announcement"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_TRUE(Images::contains(QString::fromUtf16(name)));
        EXPECT_FALSE(Images::pixmap(QString::fromUtf16(name), QSize(24, 24)).isNull());
    }
    // find reports a missing image as null, while pixmap always gives something to draw. A caller
    // that must know whether the image exists has to use contains or find.
    EXPECT_TRUE(Images::find(u"noSuchImage"_qs).isNull()) << "a missing image is simply not shown";
    EXPECT_FALSE(Images::pixmap(u"noSuchImage"_qs, QSize(24, 24)).isNull()) << "or a placeholder where one is needed";
    // A name that climbs out to another resource folder does not count as an image.
    EXPECT_FALSE(Images::contains(u"../fonts/Montserrat-OFL"_qs));
}

TEST(LookTest, IconFontMissingFallsBackToSymbols)
{
    // A path with no file behind it forces the fallback, whatever is installed on the machine. The
    // name "remove" then answers the multiplication sign, and the font keeps the size asked for.
    IconGlyphs::setFontPath(u"/nonexistent/icons.ttf"_qs);
    EXPECT_FALSE(IconGlyphs::available());
    EXPECT_EQ(IconGlyphs::text(u"remove"_qs), QString(QChar(0x00D7)));
    EXPECT_EQ(IconGlyphs::font(17).pixelSize(), 17);
    // Puts the path back to the default for whatever runs later in the process. Whether the icon
    // font is available then depends on the machine, so the check compares with the file's
    // existence rather than expecting true.
    IconGlyphs::setFontPath(QString());
    EXPECT_EQ(IconGlyphs::available(), QFile::exists(IconGlyphs::defaultFontPath()));
}
