#include "DetailsActionsFixture.h"

#include "attachments/AttachmentField.h"
#include "details/CommentCreateView.h"
#include "details/CommentDetailView.h"
#include "details/CommentTextDocument.h"
#include "AttachmentUploadRoutes.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StackView.h"
#include "ui/ScrollableSegmentedControl.h"
#include "support/QueuedFilePicker.h"

#include <QAccessible>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

using testsite::AttachmentUploadRoutes;
using testsite::FakeSite;
using testsite::RecordedRequest;
using testsite::Reply;

const std::string kAttach = "/rest/servicedeskapi/request/10010/attachment";
const std::string kUpload = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";

// The comment box of DESK-1, opened from the actions sheet, and what the site got from it.
class DetailsCommentTest : public DetailsActionsTest {
protected:
    void SetUp() override
    {
        DetailsActionsTest::SetUp();
        platform::FilePicker::setShared(&picker);
        details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
        ASSERT_TRUE(choose(text("addComment")));
        ASSERT_TRUE(details->viewComment);
        box = details->viewComment;
    }
    void TearDown() override
    {
        platform::FilePicker::setShared(nullptr);
        DetailsActionsTest::TearDown();
    }

    static nlohmann::json bodyOf(const testsite::RecordedRequest &request) { return nlohmann::json::parse(request.body); }

    // A document chosen through the box's attachment button and its add menu.
    bool attach(const QString &name)
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("notes");
        file.close();
        picker.answers.push_back({file.fileName()});
        const int before = int(box->addAttachmentView->collectionViewContentArray.size());
        if (!UiDriver::click(box->buttonAttachment()) || !QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000))
            return false;
        const int row = int(titles(sheet()).indexOf(text("document")));
        if (row < 0 || !UiDriver::click(sheet()->tableView()->cellForRow({0, row})))
            return false;
        return QTest::qWaitFor([&] { return box->addAttachmentView->collectionViewContentArray.size() == before + 1; },
                               5000);
    }

    // The comments of the activities tab, as their text reads.
    QStringList shownComments() const
    {
        QStringList texts;
        for (CommentDetailView *comment : details->approvedStatus->findChildren<CommentDetailView *>())
            if (comment->isVisible())
                texts << comment->textDocument()->toPlainText().trimmed();
        return texts;
    }

    QueuedFilePicker picker;
    QTemporaryDir folder;
    Details *details = nullptr;
    QPointer<CommentCreateView> box;
};

TEST_F(DetailsCommentTest, ATypedCommentIsPostedAndShowsInTheStreamOnceTheBoxHasGone)
{
    EXPECT_EQ(box->commentTextView()->placeholderText(), text("addCommentPlaceHolder"));
    EXPECT_EQ(box->submitButton()->text(), text("submit"));
    EXPECT_FALSE(box->attachmentView()->isVisible());
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("hi")));
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == 1
                                             && !details->activityIndicatorView->isAnimating(); }, 10000));
    const auto posts = site.requestsTo(kAttach);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts[0]), nlohmann::json::parse(R"({"public":true,"additionalComment":{"body":"hi"}})"));
    EXPECT_TRUE(site.requestsTo(kUpload).empty());
    EXPECT_EQ(details->segmentController->selectedSegmentIndex(), 1);
    EXPECT_EQ(details->navigationItem()->title(), QStringLiteral("DESK-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownComments().isEmpty(); }, 5000));
    EXPECT_EQ(shownComments().last(), QStringLiteral("hi"));
}

TEST_F(DetailsCommentTest, NeitherTextNorFileSendsNothingButSpacesAreAComment)
{
    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), text("enterValue"));
    EXPECT_TRUE(site.requests().empty());
    EXPECT_TRUE(box->submitButton()->isEnabled());
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));

    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("  ")));
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kAttach).size() == 1u; }, 10000));
    EXPECT_EQ(bodyOf(site.requestsTo(kAttach)[0])["additionalComment"]["body"], "  ");
}

TEST_F(DetailsCommentTest, AFileAloneGoesUpFirstThenIsAttachedWithAnEmptyComment)
{
    ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
    EXPECT_TRUE(box->attachmentView()->isVisible());
    // The button opens the menu every time; the field stays.
    ASSERT_TRUE(UiDriver::click(box->buttonAttachment()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000));
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("cancel")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
    EXPECT_TRUE(box->attachmentView()->isVisible());

    site.clearRequests();
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    EXPECT_FALSE(box->submitButton()->isEnabled()) << "one send at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 10000));
    const auto uploads = site.requestsTo(kUpload);
    ASSERT_EQ(uploads.size(), 1u);
    const auto posts = site.requestsTo(kAttach);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts[0]), nlohmann::json::parse(
                                    R"({"temporaryAttachmentIds":["t1"],"public":true,"additionalComment":{"body":""}})"));
}

// With its attachment field showing, the box has two controls that add files: a screen
// reader tells them apart by their names, as it does every control of the box.
TEST_F(DetailsCommentTest, EveryControlOfTheBoxHasANameOfItsOwn)
{
    ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
    ASSERT_TRUE(box->attachmentView()->isVisible());
    QStringList names;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
        if (!iface || iface->state().invisible)
            return;
        QAccessibleActionInterface *actions = iface->actionInterface();
        if (actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            names << iface->text(QAccessible::Name);
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(box.data()));
    EXPECT_TRUE(names.contains(text("attachToComment"))) << names.join(u", ").toStdString();
    EXPECT_TRUE(names.contains(text("addAttachment"))) << names.join(u", ").toStdString();
    QStringList once = names;
    once.removeDuplicates();
    EXPECT_EQ(once.size(), names.size()) << names.join(u", ").toStdString();
}

TEST_F(DetailsCommentTest, BackWhileACommentIsOnItsWayEndsWithOneCommentShownAfterTheReload)
{
    struct Moment {
        const char *what;
        bool fileSlow;     // the file is still going up when Back is pressed
        bool commentSlow;  // the site has the comment but has not answered yet
    };
    for (const Moment &c : {Moment{"the file still going up", true, false}, Moment{"the comment being posted", false, true}}) {
        SCOPED_TRACE(c.what);
        if (!box) {
            ASSERT_TRUE(choose(text("addComment")));
            box = details->viewComment;
        }
        ASSERT_TRUE(box);
        const int delayMs = 800;
        site.routePrefix("POST", "/rest/servicedeskapi/servicedesk/",
                         [c, delayMs](FakeSite &self, const RecordedRequest &request) {
                             Reply reply = AttachmentUploadRoutes::keepTemporaryFile(self, request);
                             reply.delayMs = c.fileSlow ? delayMs : 0;
                             return reply;
                         });
        site.route("POST", kAttach, [c, delayMs](FakeSite &self, const RecordedRequest &request) {
            // The site keeps the comment at once; its answer comes late.
            Reply reply = AttachmentUploadRoutes::attach(self, request, "10010");
            reply.delayMs = c.commentSlow ? delayMs : 0;
            return reply;
        });
        ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
        const QString comment = QString::fromLatin1(c.what);
        ASSERT_TRUE(UiDriver::type(box->commentTextView(), comment));
        site.clearRequests();
        ASSERT_TRUE(UiDriver::click(box->submitButton()));
        const std::string &seen = c.fileSlow ? kUpload : kAttach;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(seen).empty(); }, 5000));

        // Back closes the box, not the send.
        details->navigationItem()->leftBarButtonItem()->trigger();
        EXPECT_FALSE(details->isCommentBoxOpen());
        EXPECT_FALSE(box && box->isVisible());
        // A second Back, which would leave the request, asks first; "stay" stays.
        details->navigationItem()->leftBarButtonItem()->trigger();
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alert()->message(), text("commentStillSending"));
        ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("stay")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));

        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull() && detailLoads() == 1
                                                 && !details->activityIndicatorView->isAnimating(); }, 10000))
            << "the screen reads the request again once the comment is there";
        EXPECT_EQ(site.requestsTo(kUpload).size(), 1u);
        ASSERT_EQ(site.requestsTo(kAttach).size(), 1u) << "posted once";
        EXPECT_EQ(bodyOf(site.requestsTo(kAttach)[0])["additionalComment"]["body"], comment.toStdString());
        EXPECT_EQ(details->segmentController->selectedSegmentIndex(), 1);
        const auto shownOnce = [&] {
            const QStringList shown = shownComments();
            return std::count_if(shown.cbegin(), shown.cend(), [&](const QString &t) { return t.startsWith(comment); }) == 1;
        };
        ASSERT_TRUE(QTest::qWaitFor(shownOnce, 5000)) << shownComments().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(DetailsCommentTest, ARefusedCommentIsSaidAndTheBoxKeepsItsTextAndFiles)
{
    site.script("POST", kAttach, Reply::json(R"({"errorMessage":"Comments are closed"})", 500));
    ASSERT_TRUE(attach(QStringLiteral("notes.txt")));
    ASSERT_TRUE(UiDriver::type(box->commentTextView(), QStringLiteral("Still broken")));
    ASSERT_TRUE(UiDriver::click(box->submitButton()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_FALSE(details->activityIndicatorView->isAnimating());
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->submitButton()->isEnabled());
    EXPECT_EQ(box->commentTextView()->toPlainText(), QStringLiteral("Still broken"));
    EXPECT_EQ(box->addAttachmentView->collectionViewContentArray.size(), 1);
    EXPECT_EQ(details->navigationItem()->title(), text("addComment"));
    EXPECT_EQ(detailLoads(), 1u) << "only the first load";
}

} // namespace
