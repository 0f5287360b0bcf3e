/*
 * Shows real buttons and samples their pixels to check that the style paints from the named
 * colours, then checks the colour table by itself. The colours are shared by the whole process, so
 * TearDown() resets them; otherwise the next test would start from a changed colour.
 */
#include <QApplication>

#include <gtest/gtest.h>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"

using namespace platform;

namespace {
// Within a step of rounding: the style paints with antialiasing.
bool near(const QColor &a, const QColor &b)
{
    // Three steps per channel still pass: 100 and 103 are near, 100 and 104 are not. Alpha is not
    // compared.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}
} // namespace

// A window with one button of each role, styled by the app's style.
class StyleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Style::install();
        host = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(host.get());
        primary = new QPushButton(QStringLiteral("Log in"), host.get());
        Style::setRole(primary, Style::Role::Primary);
        secondary = new QPushButton(QStringLiteral("Log in with SSO"), host.get());
        Style::setRole(secondary, Style::Role::Secondary);
        column->addWidget(primary);
        column->addWidget(secondary);
        host->resize(320, 160);
        host->show();
        // A fatal failure here makes the test body be skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        host.reset();
        NamedColors::resetColors();
    }

    // The ground of a button: inside its rounded border, above its title.
    static QColor groundOf(QPushButton *button)
    {
        QApplication::processEvents();
        const QImage shot = button->grab().toImage();
        // The image counts device pixels: at a ratio of 2 the sampled row is 12, which is 6
        // logical pixels down. The width needs no factor, being in device pixels already.
        return shot.pixelColor(shot.width() / 2, 6 * int(shot.devicePixelRatio()));
    }

    // Owns both buttons, as they are its children.
    std::unique_ptr<QWidget> host;
    QPushButton *primary = nullptr;
    QPushButton *secondary = nullptr;
};

TEST_F(StyleTest, ThePrimaryButtonIsFilledWithMainColorAndFollowsItWhenItChanges)
{
    EXPECT_GE(primary->height(), Style::controlHeight - 4) << "a comfortable touch height";
    EXPECT_TRUE(near(groundOf(primary), NamedColors::color(QStringLiteral("MainColor"))))
        << groundOf(primary).name().toStdString();
    EXPECT_TRUE(near(groundOf(secondary), NamedColors::color(QStringLiteral("SurfaceColor"))))
        << "the second action is outlined, not filled";

    const QColor brand(0x8E, 0x24, 0xAA);
    NamedColors::setColor(QStringLiteral("MainColor"), brand);
    EXPECT_TRUE(near(groundOf(primary), brand)) << groundOf(primary).name().toStdString();

    primary->setEnabled(false);
    const QColor disabled = groundOf(primary);
    EXPECT_FALSE(near(disabled, brand)) << "a disabled action looks disabled";
    // The brand colour's lightness is (170 + 36) / 2 = 103, so the disabled ground must be paler
    // than that.
    EXPECT_GT(disabled.lightness(), brand.lightness());

    // The reset has to reach a button that is already on screen.
    NamedColors::resetColors();
    primary->setEnabled(true);
    EXPECT_TRUE(near(groundOf(primary), NamedColors::defaultColor(QStringLiteral("MainColor"))));
}

TEST_F(StyleTest, AChangedColourIsKeptForItsNameOnlyAndAnUnknownNameChangesNothing)
{
    NamedColors::setColor(QStringLiteral("MainColor"), QColor(Qt::red));
    EXPECT_EQ(NamedColors::color(QStringLiteral("MainColor")), QColor(Qt::red));
    EXPECT_EQ(NamedColors::color(QStringLiteral("HeaderTextColor")), NamedColors::defaultColor(QStringLiteral("HeaderTextColor")));
    // The colour is red at this point, so the default below shows that the invalid colour undid
    // the change and was not just ignored.
    NamedColors::setColor(QStringLiteral("MainColor"), QColor());
    EXPECT_EQ(NamedColors::color(QStringLiteral("MainColor")), NamedColors::defaultColor(QStringLiteral("MainColor")))
        << "an invalid colour goes back to the built-in one";
    // Setting a colour must not add a name.
    NamedColors::setColor(QStringLiteral("NoSuchColor"), QColor(Qt::red));
    EXPECT_FALSE(NamedColors::contains(QStringLiteral("NoSuchColor")));
}
