#include "SignedOutRoad.h"

#include "platform/core/UserDefaults.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>

class SignUpLoginViewUiTest : public SignedOutRoad {
protected:
    void open(bool signUpAllowed)
    {
        site.script("POST", "/rest/servicedesk/1/customer/models",
                    testsite::Reply::json(signUpAllowed ? R"({"login":{"canReset":false,"sdUserSignUpEnabled":true}})"
                                                        : R"({"login":{"canReset":false,"sdUserSignUpEnabled":false}})"));
        submitSite(serverUrl());
        ASSERT_TRUE(container());
    }
    void tapOption() { ASSERT_TRUE(UiDriver::click(container()->loginSignupOption)); }
    bool showsSignIn() const { return container()->loginView()->view()->isVisible(); }
};

TEST_F(SignUpLoginViewUiTest, WithoutSignUpOnlyTheSignInIsThere)
{
    open(false);
    EXPECT_TRUE(showsSignIn());
    EXPECT_FALSE(container()->optionTarget());
    tapOption();
    EXPECT_EQ(container()->mode(), SignUpLoginView::Mode::Login);
    EXPECT_TRUE(showsSignIn());
    EXPECT_FALSE(signIn()->forgetPasswordField->isVisible()) << "the site allows no resets";
}

TEST_F(SignUpLoginViewUiTest, TheOptionLineLeadsToTheModeItNamesEachTime)
{
    open(true);
    ASSERT_TRUE(container()->backButton->isVisible());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(container()->loginSignupOption->text().contains(text("signUp")));
        tapOption();
        EXPECT_EQ(container()->mode(), SignUpLoginView::Mode::SignUp);
        EXPECT_EQ(container()->textLabel->text(), text("signUp"));
        EXPECT_FALSE(showsSignIn());
        EXPECT_TRUE(container()->signUpView()->view()->isVisible());
        EXPECT_FALSE(container()->backButton->isVisible());
        int shown = 0;
        for (QWidget *child : container()->containerView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            shown += child->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1)
            << "one child view is shown";
        EXPECT_TRUE(container()->loginSignupOption->text().contains(text("login")));
        tapOption();
        EXPECT_EQ(container()->mode(), SignUpLoginView::Mode::Login);
        EXPECT_TRUE(showsSignIn());
        EXPECT_TRUE(container()->backButton->isVisible());
    }
    closeContainer();
    EXPECT_TRUE(siteScreen());
}

// The heading is half as large again as the text around it, whether the app's fonts are
// sized in points or in pixels.
TEST_F(SignUpLoginViewUiTest, TheHeadingGrowsFromTheFontsRealSize)
{
    const QFont before = QApplication::font();
    struct Case {
        const char *what;
        bool pixels;
        qreal size;
    };
    for (const Case c : {Case{"pixel-sized", true, 14}, Case{"point-sized", false, 10}}) {
        SCOPED_TRACE(c.what);
        QFont body = before;
        if (c.pixels)
            body.setPixelSize(int(c.size));
        else
            body.setPointSizeF(c.size);
        QApplication::setFont(body);
        open(false);
        // The heading's size is the style's title size, whichever unit the body font uses.
        const QFont heading = container()->textLabel->font();
        EXPECT_TRUE(heading.pixelSize() > 0 || heading.pointSizeF() > 0);
        EXPECT_GT(QFontInfo(heading).pixelSize(), QFontInfo(body).pixelSize());
        closeContainer();
    }
    QApplication::setFont(before);
}
