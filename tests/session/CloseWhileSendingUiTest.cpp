#include "session/SessionScreenTest.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "session/CloseWhileSending.h"
#include "session/RequestWrites.h"
#include "support/UiDriver.h"

namespace {

class CloseWhileSendingTest : public SessionScreenTest {};

// Closing the window ends the app: while a change to a request is on its way it asks first,
// "stay" keeps the window, "close" closes it; with nothing on its way it closes at once.
TEST_F(CloseWhileSendingTest, TheWindowAsksBeforeClosingWhileAChangeIsOnItsWay)
{
    CloseWhileSending::guard(window.get());
    RequestWrites *writes = RequestWrites::session();
    ASSERT_TRUE(writes);
    QObject *write = writes->begin(QStringLiteral("DESK-1"), RequestWrites::Kind::Transition);

    EXPECT_FALSE(window->close());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), text("closeWhileSending"));
    EXPECT_FALSE(window->close()) << "a second close while asked keeps the one question";
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("stay")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
    EXPECT_TRUE(window->isVisible());

    EXPECT_FALSE(window->close());
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("close")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }));

    writes->end(write, true);
    window->show();
    EXPECT_TRUE(window->close()) << "nothing on its way: closed at once";
    EXPECT_EQ(alert(), nullptr);
}

// Sign-out ends the session's writes: what an earlier screen left to send again goes with it.
TEST_F(CloseWhileSendingTest, TheEndOfTheSessionDropsWhatItKept)
{
    RequestWrites *writes = RequestWrites::session();
    ASSERT_TRUE(writes);
    QPointer<QObject> kept = new QObject;
    writes->keep(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment, kept);
    ASSERT_EQ(writes->kept(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment), kept.data());
    RequestWrites::endSession();
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept.isNull(); }));
    RequestWrites *next = RequestWrites::session();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kept(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment), nullptr);
}

} // namespace
