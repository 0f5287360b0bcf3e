/*
 * Shows alerts and action sheets over a home screen and checks how they look, where they sit and
 * how they are answered. Each shown case builds an AlertController, adds its actions, fields or
 * content first, presents it through showAlert(), and then answers by click, key, tap outside or
 * triggerAction(). Handlers write into local variables, while topAlert() and the recorded screen
 * events tell whether the alert has gone and whether the screen beneath was disturbed.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>

#include "ScreenRecorder.h"
#include "support/UiDriver.h"
#include "platform/ui/AlertController.h"

using namespace platform;
using ActionStyle = AlertAction::Style;

// Starts every test with the home screen as root of a visible window and an empty event record.
class AlertTest : public ScreensFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the lines below already use the window and the screens of the base
        // fixture.
        ScreensFixture::SetUp();
        home = screen(QStringLiteral("home"));
        window->setRootViewController(home);
        window->show();
        // Throws away the events of home's own appearance, so a later take() returns only what the
        // alert caused.
        take();
    }
    AlertController *showAlert(AlertController *alert)
    {
        home->present(alert, true);
        return alert;
    }
    // Null when no widget shows this text; tests use that both to assert that a button is there
    // and to prove that it is not.
    QWidget *button(const QString &title) { return UiDriver::findByText(window.get(), title); }

    RecordingScreen *home = nullptr;
};

TEST_F(AlertTest, ATappedActionDismissesFirstThenRunsItsHandler)
{
    auto *alert = new AlertController(u"unableToConnect"_qs, QString());
    bool alertGoneWhenCalled = false;
    int calls = 0;
    alert->addAction(u"OK"_qs, ActionStyle::Default, [&](AlertAction *) {
        ++calls;
        // Looks at the state while the handler is running. If the handler ran before the
        // dismissal, home would still be presenting the alert and the flag would stay false.
        alertGoneWhenCalled = home->presentedViewController() == nullptr;
    });
    showAlert(alert);
    EXPECT_EQ(AlertController::topAlert(window.get()), alert);
    EXPECT_TRUE(home->isAppeared()) << "an alert leaves the screen beneath on screen";
    ASSERT_NE(button(u"OK"_qs), nullptr) << UiDriver::visibleTexts(window.get()).join(u", ").toStdString();
    EXPECT_TRUE(UiDriver::clickText(window.get(), u"OK"_qs));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(alertGoneWhenCalled);
    EXPECT_EQ(AlertController::topAlert(window.get()), nullptr);
    EXPECT_TRUE(take().isEmpty()) << "the screen beneath never disappeared";
}

TEST_F(AlertTest, ActionsAnswerOnceAndOnlyWhileEnabled)
{
    auto *alert = new AlertController(u"title"_qs, u"message"_qs);
    QStringList called;
    // Collects titles instead of a count, so the final comparison shows both which action ran and
    // that it ran once.
    auto record = [&](AlertAction *a) { called.append(a->title()); };
    AlertAction *submit = alert->addAction(u"submit"_qs, ActionStyle::Default, record);
    alert->addAction(u"cancel"_qs, ActionStyle::Cancel, record);
    submit->setEnabled(false);
    showAlert(alert);

    QWidget *submitButton = button(u"submit"_qs);
    ASSERT_NE(submitButton, nullptr);
    EXPECT_FALSE(submitButton->isEnabled());
    // Tries both ways in, a real click and triggerAction(). Neither may run the handler or close
    // the alert while the action is disabled.
    QTest::mouseClick(submitButton, Qt::LeftButton);
    EXPECT_FALSE(alert->triggerAction(u"submit"_qs));
    EXPECT_TRUE(called.isEmpty());
    EXPECT_EQ(AlertController::topAlert(), alert) << "a disabled action leaves the alert up";

    submit->setEnabled(true);   // while the alert is on screen
    // The button is looked up again, so the check does not depend on the old widget being kept
    // when the action changes.
    submitButton = button(u"submit"_qs);
    ASSERT_NE(submitButton, nullptr);
    EXPECT_TRUE(submitButton->isEnabled());
    EXPECT_TRUE(AlertController::topAlert()->triggerAction(u"submit"_qs));
    EXPECT_FALSE(alert->triggerAction(u"cancel"_qs)) << "an alert answers once";
    EXPECT_EQ(called, QStringList{u"submit"_qs});
}

TEST_F(AlertTest, TheHandlerReadsTheTypedText)
{
    auto *alert = new AlertController(u"Name"_qs, QString());
    QLineEdit *configured = nullptr;
    // The callback receives the new field for setting up; keeping the pointer lets the test type
    // into that same field later.
    alert->addTextField([&](QLineEdit *f) {
        configured = f;
        f->setPlaceholderText(u"your name"_qs);
    });
    QString seen;
    // The handler runs after the alert is dismissed, so the controller and its fields must still
    // exist at that point for the text to be read.
    alert->addAction(u"Save"_qs, ActionStyle::Default,
                     [&seen, alert](AlertAction *) { seen = alert->textFields().value(0)->text(); });
    showAlert(alert);
    ASSERT_NE(configured, nullptr);
    EXPECT_TRUE(configured->isVisible());
    EXPECT_TRUE(UiDriver::type(configured, u"Ada <Lovelace>"_qs));
    UiDriver::clickText(window.get(), u"Save"_qs);
    EXPECT_EQ(seen, u"Ada <Lovelace>"_qs);
}

TEST_F(AlertTest, TitleAndMessageShowAsPlainText)
{
    struct Case {
        QString title, message;
    };
    // Each text would look different as rich text: tags would vanish, an image would be loaded
    // from a file and &amp; would turn into a plain ampersand.
    const QList<Case> cases = {
        {u"<b>x</b>"_qs, u"<b>x</b>"_qs},
        {u"a & b"_qs, u"<img src=\"file:///etc/passwd\"> &amp;"_qs},
    };
    for (const Case &c : cases) {
        auto *alert = new AlertController(c.title, c.message);
        alert->addAction(u"OK"_qs);
        showAlert(alert);
        auto *title = UiDriver::findByName<QLabel>(window.get(), u"alertTitle"_qs);
        auto *message = UiDriver::findByName<QLabel>(window.get(), u"alertMessage"_qs);
        ASSERT_TRUE(title && message);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_EQ(message->text(), c.message);
        EXPECT_NE(UiDriver::findByText(window.get(), c.message), nullptr);
        // Answers the alert so that the next round's lookups by name find the labels of the new
        // one.
        alert->triggerAction(u"OK"_qs);
    }
}

TEST_F(AlertTest, AStyledMessageKeepsItsTextLiteral)
{
    auto *alert = new AlertController(u"help"_qs, QString());
    QTextCharFormat red;
    red.setForeground(Qt::red);
    // Two runs, the first without a format and the second in red. The message is the runs joined,
    // "Type " and "<b>your site</b>", with the tags kept as characters.
    alert->setAttributedMessage({{u"Type "_qs, {}}, {u"<b>your site</b>"_qs, red}});
    alert->addAction(u"OK"_qs);
    showAlert(alert);
    EXPECT_EQ(alert->message(), u"Type <b>your site</b>"_qs);
    EXPECT_NE(UiDriver::findByText(window.get(), u"Type <b>your site</b>"_qs), nullptr);
}

TEST_F(AlertTest, EscapeAndTapsOutsideAnActionSheetCountAsCancel)
{
    auto *sheet = new AlertController(QString(), u"selectOption"_qs, AlertController::Style::ActionSheet);
    // One counter serves both halves: the tap outside the sheet makes it 1, the tap beside the
    // alert leaves it at 1, and Escape makes it 2.
    int cancelled = 0;
    sheet->addAction(u"Share"_qs);
    sheet->addAction(u"cancel"_qs, ActionStyle::Cancel, [&](AlertAction *) { ++cancelled; });
    showAlert(sheet);
    UiDriver::click(sheet->view(), QPoint(10, 10));
    EXPECT_EQ(cancelled, 1);

    auto *alert = new AlertController(u"Sure?"_qs, QString());
    alert->addAction(u"No"_qs, ActionStyle::Cancel, [&](AlertAction *) { ++cancelled; });
    showAlert(alert);
    UiDriver::click(alert->view(), QPoint(10, 10));
    EXPECT_EQ(cancelled, 1) << "a tap beside an alert does nothing";
    QTest::keyClick(alert->view(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 2);
}

TEST_F(AlertTest, TextFieldsAreForAlertsOnly)
{
    AlertController sheet(QString(), QString(), AlertController::Style::ActionSheet);
    // Callers get null for an action sheet instead of a field, and nothing is added to the list.
    EXPECT_EQ(sheet.addTextField(), nullptr);
    EXPECT_TRUE(sheet.textFields().isEmpty());
}

// The name becomes part of the test's name and of the screenshot's file name, so it must keep to
// letters, digits and underscores.
struct SheetCase {
    const char *name;
    Device::Idiom idiom;
    QSize windowSize;
    bool popover;
};

// Adds GetParam() to the alert fixture, so each device case starts from the same shown home
// screen.
class ActionSheetPlacement : public AlertTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(ActionSheetPlacement, FollowsTheDevice)
{
    const SheetCase &c = GetParam();
    // The device kind and the window size are set before the sheet is created, so its placement
    // can follow them.
    Device::setIdiomOverride(c.idiom);
    window->resize(c.windowSize);
    auto *anchor = new QPushButton(u"filter"_qs, home->view());
    anchor->setGeometry(40, 100, 80, 30);
    anchor->show();

    auto *sheet = new AlertController(QString(), u"selectOption"_qs, AlertController::Style::ActionSheet);
    sheet->addAction(u"My requests"_qs);
    sheet->addAction(u"cancel"_qs, ActionStyle::Cancel);
    // The source rectangle is in the anchor's own coordinates, hence rect() and not geometry().
    sheet->setPopoverSource(anchor, anchor->rect());
    showAlert(sheet);

    EXPECT_EQ(sheet->isPopover(), c.popover);
    const QRect card = sheet->card()->geometry();
    if (c.popover) {
        // The anchor is 30 high, so its bottom row is y 29 within itself and y 129 within the home
        // view, where it starts at 100. Mapping to the window makes it comparable with the card,
        // which must begin less than 20 pixels below.
        const QPoint anchorBottom = anchor->mapTo(window.get(), anchor->rect().bottomLeft());
        EXPECT_GE(card.top(), anchorBottom.y()) << "the popover opens below its anchor";
        EXPECT_LT(card.top(), anchorBottom.y() + 20);
        EXPECT_LT(card.width(), window->width() / 2);
        EXPECT_EQ(button(u"cancel"_qs), nullptr) << "a popover's cancel is a tap outside";
    } else {
        // For the 390 by 844 phone, the card must end below y 422 and be at least 370 wide.
        EXPECT_GT(card.bottom(), window->height() / 2) << "a phone's sheet sits at the bottom";
        EXPECT_GE(card.width(), window->width() - 20);
        QWidget *cancel = button(u"cancel"_qs);
        ASSERT_NE(cancel, nullptr);
        EXPECT_GT(cancel->mapTo(window.get(), QPoint(0, 0)).y(), card.bottom()) << "cancel stands apart, below";
    }
    // Leaves a picture for people to look at; its result is not checked, so it cannot fail the
    // test.
    UiDriver::grab(window.get(), QStringLiteral("%1/ui-shots/actionsheet-%2.png").arg(QDir::tempPath(), QString::fromLatin1(c.name)));
    EXPECT_TRUE(sheet->triggerAction(u"My requests"_qs));
}

// The last argument turns each case's name into the suffix of the test name, so failures read as
// phone or tablet and not as an index.
INSTANTIATE_TEST_SUITE_P(Devices, ActionSheetPlacement,
                         ::testing::Values(SheetCase{"phone", Device::Idiom::Phone, QSize(390, 844), false},
                                           SheetCase{"tablet", Device::Idiom::Tablet, QSize(1024, 768), true}),
                         [](const ::testing::TestParamInfo<SheetCase> &info) { return std::string(info.param.name); });

TEST_F(AlertTest, ATabletSheetWithoutAnchorOpensAtTheWindowCentre)
{
    Device::setIdiomOverride(Device::Idiom::Tablet);
    window->resize(1024, 768);
    auto *sheet = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
    sheet->addAction(u"Share"_qs);
    showAlert(sheet);
    const QPoint centre = sheet->card()->geometry().center();
    // In this window the centre is expected at (512, 384); the tolerance of 2 absorbs the rounding
    // of whole pixels.
    EXPECT_NEAR(centre.x(), window->width() / 2, 2);
    EXPECT_NEAR(centre.y(), window->height() / 2, 2);
    UiDriver::click(sheet->view(), QPoint(5, 5));
    EXPECT_EQ(AlertController::topAlert(), nullptr) << "a tap outside closes a popover without cancel";
}

TEST_F(AlertTest, ContentScreenSitsInTheAlertAndLeavesWithIt)
{
    auto *alert = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
    auto *picker = screen(QStringLiteral("picker"));
    alert->setContentViewController(picker);
    alert->addAction(u"cancel"_qs, ActionStyle::Cancel);
    showAlert(alert);
    // The picker's loading and appearing are all recorded by the time the alert is up, and in this
    // order. Taking them here leaves only the leaving events for the second comparison.
    EXPECT_EQ(take(), (QStringList{u"picker.didLoad"_qs, u"picker.willAppear"_qs, u"picker.didAppear"_qs}));
    EXPECT_TRUE(alert->card()->isAncestorOf(picker->view()));
    EXPECT_NE(UiDriver::findByText(alert->card(), u"picker"_qs), nullptr);
    // The picker is never dismissed directly: answering the alert alone must make it disappear.
    alert->triggerAction(u"cancel"_qs);
    EXPECT_EQ(take(), (QStringList{u"picker.willDisappear"_qs, u"picker.didDisappear"_qs}));
}
