#include "session/SessionScreenTest.h"

#include "attachments/AttachmentField.h"
#include "attachments/AttachmentUploader.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "session/CloseWhileSending.h"
#include "session/RequestWrites.h"
#include "support/TransitionOnItsWay.h"
#include "support/UiDriver.h"

#include "details/CommentDraft.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Signed in, with the window's root in a navigation a change can be started from.
class CloseWhileSendingTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        signInWithSession(site, serverUrl());
        navigation = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(navigation);
    }

    platform::NavigationController *navigation = nullptr;
};

// Closing the window ends the app: while a change to a request is on its way it asks first,
// "stay" keeps the window, "close" closes it; with nothing on its way it closes at once.
TEST_F(CloseWhileSendingTest, TheWindowAsksBeforeClosingWhileAChangeIsOnItsWay)
{
    CloseWhileSending::guard(window.get());
    ASSERT_TRUE(RequestWrites::session());
    TransitionOnItsWay transition(site);
    ASSERT_TRUE(transition.start(navigation));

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

    window->show();
    ASSERT_TRUE(transition.release());
    EXPECT_EQ(transition.received(), 1u);
    EXPECT_TRUE(window->close()) << "nothing on its way: closed at once";
    EXPECT_EQ(alert(), nullptr);
}

// Sign-out ends the session's writes: a comment left on its way, its file held at the site,
// goes with it and never reaches the site, and the next session keeps nothing of it.
TEST_F(CloseWhileSendingTest, TheEndOfTheSessionDropsWhatItKept)
{
    const std::string upload = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    site.hold("POST", upload);
    QPointer<CommentDraft> draft = new CommentDraft;
    draft->requestKey = QStringLiteral("DESK-1");
    draft->text = QStringLiteral("Left on its way");
    draft->uploader->issueId = QStringLiteral("10010");
    draft->uploader->portalId = QStringLiteral("1");
    draft->field->addPickedDocument(QUrl::fromLocalFile(file.fileName()));
    draft->send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", upload) == 1; }, 5000));
    RequestWrites *writes = RequestWrites::session();
    ASSERT_EQ(writes->running(), 1);
    writes->keep(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment, draft);

    RequestWrites::endSession();
    EXPECT_TRUE(QTest::qWaitFor([&] { return draft.isNull(); }));
    site.release("POST", upload);
    QTest::qWait(200);
    EXPECT_TRUE(site.requestsTo("/rest/servicedeskapi/request/10010/attachment").empty()) << "nothing reached the site";
    RequestWrites *next = RequestWrites::session();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->running(), 0);
    EXPECT_EQ(next->kept(QStringLiteral("DESK-1"), RequestWrites::Kind::Comment), nullptr);
}

} // namespace
