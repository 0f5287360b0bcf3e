#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ViewBorder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebEngineLoader.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/Window.h"
#include "session/TextFieldsDesign.h"
#include "site/Bundle.h"
#include "ui/ComponentGrab.h"
#include "ui/WebviewController.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// A screen-like window with one field, a button and empty room to tap on.
struct FieldHost {
    explicit FieldHost(const QString &kind)
    {
        auto *column = new QVBoxLayout(&window);
        field = new TextFieldsDesign(QPixmap(25, 25), kind, QStringLiteral("Type here"),
                                            [this](const QString &text) { reported.append(text); });
        other = new QLineEdit;
        button = new QPushButton(QStringLiteral("Go"));
        column->addWidget(field);
        column->addWidget(other);
        column->addWidget(button);
        column->addStretch(1);
        window.resize(390, 400);
        platform::hideKeyboardWhenTappedAround(&window);
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window);
    }
    QPoint emptyPlace() const { return QPoint(window.width() / 2, window.height() - 10); }

    // Declared first so that it outlives the window, whose closing ends editing too.
    QStringList reported;
    QWidget window;
    TextFieldsDesign *field = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *button = nullptr;
    bool active = false;
};
} // namespace

class TextFieldsDesignUiTest : public ::testing::Test {
protected:
    TestServices services;
};

TEST_F(TextFieldsDesignUiTest, EachKindSetsItsInputAndMaskingAndStartsEmpty)
{
    struct Case {
        const char *kind;
        bool emailHints;
        bool masked;
    };
    for (const Case &c : {Case{"url", false, false}, Case{"email", true, false}, Case{"password", false, true},
                          Case{"userName", false, false}, Case{"", false, false}, Case{"Password", false, false}}) {
        SCOPED_TRACE(c.kind);
        FieldHost host(QString::fromLatin1(c.kind));
        QLineEdit *text = host.field->textField;
        EXPECT_EQ(text->text(), QString());
        EXPECT_EQ(text->placeholderText(), QStringLiteral("Type here"));
        EXPECT_EQ(text->palette().color(QPalette::PlaceholderText),
                  platform::NamedColors::color(QStringLiteral("TitleTextColor")));
        EXPECT_EQ(bool(text->inputMethodHints() & Qt::ImhEmailCharactersOnly), c.emailHints);
        EXPECT_EQ(host.field->isMasked(), c.masked);
        EXPECT_TRUE(host.reported.isEmpty()) << "nothing is handed over before editing ends";
    }
}

TEST_F(TextFieldsDesignUiTest, ThePasswordIconShowsAndHidesTheText)
{
    FieldHost host(QStringLiteral("password"));
    ASSERT_TRUE(UiDriver::type(host.field->textField, QStringLiteral("s3cret")));
    EXPECT_TRUE(host.field->isMasked());
    EXPECT_NE(host.field->textField->displayText(), QStringLiteral("s3cret"));

    ASSERT_TRUE(UiDriver::click(host.field->imageField));
    EXPECT_FALSE(host.field->isMasked());
    EXPECT_EQ(host.field->textField->displayText(), QStringLiteral("s3cret"));
    EXPECT_EQ(host.field->imageTag(), TextFieldsDesign::visibleTag);
    EXPECT_EQ(host.field->imageField->property("glyph").toString(), QStringLiteral("text-visible"));

    ASSERT_TRUE(UiDriver::click(host.field->imageField));
    EXPECT_TRUE(host.field->isMasked());
    EXPECT_EQ(host.field->imageTag(), TextFieldsDesign::maskedTag);
    EXPECT_EQ(host.field->imageField->property("glyph").toString(), QStringLiteral("text-masked"));
}

TEST_F(TextFieldsDesignUiTest, EndingEditingHandsTheTextOverHoweverItEnds)
{
    FieldHost host(QStringLiteral("userName"));
    ASSERT_TRUE(host.active);

    // A tap on empty room.
    ASSERT_TRUE(UiDriver::type(host.field->textField, QStringLiteral("jane")));
    EXPECT_TRUE(host.reported.isEmpty());
    UiDriver::click(&host.window, host.emptyPlace());
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !host.reported.isEmpty(); }));
    EXPECT_EQ(host.reported.last(), QStringLiteral("jane"));

    // Moving to another field.
    ASSERT_TRUE(UiDriver::type(host.field->textField, QStringLiteral(".doe")));
    UiDriver::click(host.other);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return host.reported.last() == QStringLiteral("jane.doe"); }));

    // Return, which also tells the owner.
    int returns = 0;
    QObject::connect(host.field, &TextFieldsDesign::editingDidEndOnExit, host.field, [&] { ++returns; });
    host.field->textField->setFocus();
    host.field->textField->clear();
    QTest::keyClick(host.field->textField, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(host.reported.last(), QString()) << "an empty field hands over empty text";
}

// A screen in a window of the app's own, with one field: the help page is shown over it.
struct ScreenHost {
    explicit ScreenHost(const QString &kind)
    {
        screen = new platform::ViewController;
        auto *column = new QVBoxLayout(screen->view());
        field = new TextFieldsDesign(QPixmap(25, 25), kind, QStringLiteral("Type here"), [](const QString &) {});
        column->addWidget(field);
        column->addStretch(1);
        window.resize(390, 600);
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
    }
    platform::Window window;
    platform::ViewController *screen = nullptr;
    TextFieldsDesign *field = nullptr;
};

TEST_F(TextFieldsDesignUiTest, OnlyTheSiteAddressIconOpensTheHelpPageInTheAppAndBackClosesIt)
{
    if (platform::WebProfile::isEngineLoaded())
        GTEST_SKIP() << "the web engine was loaded by an earlier test of this process";
    // No engine here: the browser screen says so, and nothing leaves the machine.
    platform::WebEngineLoader::setModulePath(QDir::temp().filePath(QStringLiteral("no-such-module/libkelvaron-webengine.so")));
    services.settings().set(QStringLiteral("siteAddressHelpURL"), QStringLiteral("https://help.example.com/site-address"));
    for (const char *kind : {"email", "userName", ""}) {
        ScreenHost host{QString::fromLatin1(kind)};
        UiDriver::click(host.field->imageField);
        EXPECT_FALSE(host.screen->presentedViewController()) << kind;
    }

    ScreenHost host(QStringLiteral("url"));
    ASSERT_TRUE(UiDriver::click(host.field->imageField));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return host.screen->presentedViewController() != nullptr; }));
    auto *navigation = qobject_cast<platform::NavigationController *>(host.screen->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(host.field->navigationController, navigation);
    auto *browser = qobject_cast<WebviewController *>(navigation->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->page(), QUrl(QStringLiteral("https://help.example.com/site-address")));
    ASSERT_TRUE(browser->unavailableLabel);
    EXPECT_TRUE(UiDriver::waitUntil([&] { return browser->isAppeared() && browser->unavailableLabel->isVisible(); }));
    QTest::qWait(400);   // the slide-in settles before the picture is taken
    const QString picture = componentPicture(QStringLiteral("SiteAddressHelpPage"));
    QDir().mkpath(QFileInfo(picture).absolutePath());
    host.window.grab().save(picture);

    ASSERT_TRUE(UiDriver::clickText(navigation->view(), u' ' + Bundle::localizedString(QStringLiteral("back"))));
    EXPECT_TRUE(UiDriver::waitUntil([&] { return host.screen->presentedViewController() == nullptr; }))
        << "the back button closes the help page";

    services.settings().set(QStringLiteral("siteAddressHelpURL"), QStringLiteral("not an address"));
    UiDriver::click(host.field->imageField);
    QApplication::processEvents();
    EXPECT_FALSE(host.screen->presentedViewController()) << "an address that does not parse opens nothing";
    platform::WebEngineLoader::setModulePath(QString());
}

TEST_F(TextFieldsDesignUiTest, AFieldInItsErrorStateShowsItsMessageAndGoesBackToItsOwnersLook)
{
    FieldHost host(QStringLiteral("email"));
    ASSERT_TRUE(host.active);
    // The owner's own colour for the box (the sign-in screens give "MainColor").
    const QColor brand = platform::NamedColors::color(QStringLiteral("SecondaryColor"));
    const QColor alert = platform::NamedColors::color(QStringLiteral("AlertBackColor"));
    platform::ViewBorder::setBorderColor(host.field->contentView, brand);
    const int restingHeight = host.field->height();

    const QString message = QStringLiteral("Please enter an e-mail address the site knows.");
    host.field->setErrorMessage(message);
    QApplication::processEvents();
    EXPECT_TRUE(host.field->errorLabel->isVisible());
    EXPECT_EQ(host.field->errorLabel->text(), message);
    EXPECT_EQ(host.field->errorMessage(), message);
    EXPECT_GE(host.field->errorLabel->height(), host.field->errorLabel->heightForWidth(host.field->errorLabel->width()))
        << "the whole message shows, wrapped";
    EXPECT_GT(host.field->height(), restingHeight) << "the message takes room of its own under the box";
    EXPECT_EQ(platform::ViewBorder::borderColor(host.field->contentView), alert);
    EXPECT_EQ(host.field->errorLabel->palette().color(QPalette::WindowText), alert);
    EXPECT_EQ(host.field->textField->accessibleDescription(), message) << "a screen reader hears it too";

    // Focus and error together: still the error's colour.
    host.field->textField->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(platform::ViewBorder::borderColor(host.field->contentView), alert);

    host.field->setErrorMessage(QString());
    host.other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(host.field->errorLabel->isVisible());
    EXPECT_EQ(platform::ViewBorder::borderColor(host.field->contentView), brand) << "the owner's colour is back";
    EXPECT_EQ(platform::ViewBorder::borderWidth(host.field->contentView), 1);
}

TEST_F(TextFieldsDesignUiTest, AFieldIsNamedByItsPlaceholderAndItsActingIconIsANamedButton)
{
    struct Case {
        const char *kind;
        QAccessible::Role iconRole;
    };
    for (const Case &c : {Case{"password", QAccessible::Button}, Case{"url", QAccessible::Button},
                          Case{"email", QAccessible::Graphic}}) {
        SCOPED_TRACE(c.kind);
        FieldHost host(QString::fromLatin1(c.kind));
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(host.field->textField);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("Type here"));
        QAccessibleInterface *icon = QAccessible::queryAccessibleInterface(host.field->imageField);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->role(), c.iconRole);
        if (c.iconRole == QAccessible::Button) {
            EXPECT_FALSE(icon->text(QAccessible::Name).isEmpty());
        }
    }
    FieldHost password(QStringLiteral("password"));
    QAccessibleInterface *eye = QAccessible::queryAccessibleInterface(password.field->imageField);
    const QString before = eye->text(QAccessible::Name);
    eye->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(password.field->isMasked()) << "the press action shows the password";
    EXPECT_NE(eye->text(QAccessible::Name), before) << "and the button now says it hides it";
}
