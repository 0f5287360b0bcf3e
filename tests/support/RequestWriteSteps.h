/*
 * Plays a user's writes on a request's screen in two phases, so that a test can change something
 * between them: prepareWrite() goes as far as the last tap and sendWrite() makes it. Both switch
 * on the same SweptWrite value and look their widgets up afresh, so the only state between the two
 * calls is the screen itself. kSweptWriteKinds gives for each value the HTTP method and path, the
 * kind of write and the title of a refusal. A fixture derives from RequestWriteSteps and supplies
 * the steps that depend on how it shows the screen.
 */
#pragma once

#include "support/UiDriver.h"

#include "details/ApprovalAction.h"
#include "details/Comment.h"
#include "details/CommentCreateView.h"
#include "details/DetailMultiItems.h"
#include "details/Details.h"
#include "details/SharedWithActionSheet.h"
#include "form/fields/text/TextFieldWidget.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TableView.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Each kind of write a request's screen starts: how the user starts it, the call that
// carries it to the site, and how a screen of the request says that it was refused.
enum class SweptWrite { CommentWithAFile, Comment, Transition, Approve, Decline, Subscription, Share, Removal, Edit };
struct SweptWriteKind {
    // Names the case in test output, through PrintTo() below.
    const char *name;
    SweptWrite write;
    const char *method;
    std::string path;
    RequestWrites::Kind kind;
    const char *refusedTitle;
};

// Rows are found by their write value, so their order is free, but a new SweptWrite needs a row
// here and a case in both switches below. Approve and Decline share method, path and kind, so a
// call cannot be told apart by those alone.
inline const SweptWriteKind kSweptWriteKinds[] = {
    {"CommentWithAFile", SweptWrite::CommentWithAFile, "POST", "/rest/servicedeskapi/request/10010/attachment",
     RequestWrites::Kind::Comment, "commentNotSent"},
    {"Comment", SweptWrite::Comment, "POST", "/rest/servicedeskapi/request/10010/comment", RequestWrites::Kind::Comment,
     "commentNotSent"},
    {"TransitionWithAComment", SweptWrite::Transition, "POST", "/rest/servicedeskapi/request/DESK-1/transition/",
     RequestWrites::Kind::Transition, "errorInTransition"},
    {"Approval", SweptWrite::Approve, "POST", "/rest/servicedeskapi/request/DESK-1/approval/7",
     RequestWrites::Kind::Approval, "error"},
    {"Decline", SweptWrite::Decline, "POST", "/rest/servicedeskapi/request/DESK-1/approval/7",
     RequestWrites::Kind::Approval, "error"},
    {"Subscription", SweptWrite::Subscription, "PUT", "/rest/servicedesk/1/customer/notification/subscription/10010",
     RequestWrites::Kind::Subscription, "error"},
    {"ShareAddingAParticipant", SweptWrite::Share, "PUT", "/rest/servicedesk/1/customer/participants/DESK-1/share",
     RequestWrites::Kind::Share, "error"},
    {"ParticipantRemoval", SweptWrite::Removal, "POST",
     "/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/DESK-1", RequestWrites::Kind::Participant,
     "error"},
    {"Edit", SweptWrite::Edit, "POST", "/rest/jsdutils/1.0/issue/edit", RequestWrites::Kind::Edit, "error"},
};

inline const SweptWriteKind &sweptWriteKind(SweptWrite write)
{
    for (const SweptWriteKind &kind : kSweptWriteKinds)
        if (kind.write == write)
            return kind;
    // Reached only by a value without a row, which then gets the comment with a file. Each current
    // value has a row.
    return kSweptWriteKinds[0];
}

// GoogleTest finds this by the argument's type and prints the name instead of the struct's bytes.
inline void PrintTo(const SweptWriteKind &kind, std::ostream *out) { *out << kind.name; }

// How a user starts each kind of write on a request's screen of DESK-1, up to the last tap,
// and that tap. The fixture that holds the screen says how its actions are chosen, how a file
// goes into a comment box, where alerts show, and how the request's edit form opens.
class RequestWriteSteps {
public:
    virtual ~RequestWriteSteps() = default;

    // True where the typed text goes in as a comment. An edit types its text too, but into the
    // summary field, and gives false.
    static bool carriesText(SweptWrite write)
    {
        return write == SweptWrite::CommentWithAFile || write == SweptWrite::Comment || write == SweptWrite::Transition;
    }

    // What the request's actions offer for its notifications.
    static QStringList offeredSubscription(Details *screen)
    {
        // The match is on part of the key, so a key with "unsubscribe-notification" is found as
        // well. A row without a key is passed over, and one without a name adds an empty string.
        QStringList names;
        for (const DefaultDataHolder &row : screen->modelArray)
            if (row.key.value_or(QString()).contains(QStringLiteral("subscribe-notification")))
                names << row.name.value_or(QString());
        return names;
    }

    // The first row of the wanted class among the stack's direct rows, from the top, or null. Rows
    // nested deeper are not found.
    template <class Row>
    static Row *rowOf(Details *screen)
    {
        for (QWidget *row : screen->detailStackView->arrangedSubviews())
            if (auto *found = qobject_cast<Row *>(row))
                return found;
        return nullptr;
    }

    // Several blocks can share this class, so the one wanted is known by its localized title. Null
    // when the screen shows none.
    static DetailMultiItems *participants(Details *screen)
    {
        for (DetailMultiItems *block : screen->detailStackView->findChildren<DetailMultiItems *>())
            if (block->labelFieldTitle()->text() == Bundle::localized(QStringLiteral("sharedWith")))
                return block;
        return nullptr;
    }

    // Null both when no alert is shown and when the alert holds something else, so it can be
    // polled while the sheet is still opening.
    SharedWithActionSheet *sharePicker() const
    {
        platform::AlertController *shown = shownAlert();
        return shown ? qobject_cast<SharedWithActionSheet *>(shown->contentViewController()) : nullptr;
    }

    // The user starts the write on the screen, up to the last tap that sends it.
    void prepareWrite(SweptWrite write, Details *screen, const QString &typed)
    {
        // A failed ASSERT leaves only this function, not the test. A caller should check
        // HasFatalFailure() before going on to sendWrite(), which relies on what is checked here.
        switch (write) {
        case SweptWrite::CommentWithAFile:
        case SweptWrite::Comment: {
            ASSERT_TRUE(chooseAction(screen, Bundle::localized(QStringLiteral("addComment"))));
            CommentCreateView *box = screen->viewComment;
            ASSERT_TRUE(box);
            if (write == SweptWrite::CommentWithAFile) {
                ASSERT_TRUE(attachFile(box));
            }
            ASSERT_TRUE(UiDriver::type(box->commentTextView(), typed));
            return;
        }
        case SweptWrite::Transition: {
            // The title is the literal text of the action on the screen, not a key of the app's
            // own strings.
            ASSERT_TRUE(chooseAction(screen, QStringLiteral("Cancel request")));
            auto *comment = qobject_cast<Comment *>(screen->navigationController()->topViewController());
            ASSERT_TRUE(comment);
            // The comment's screen may still be on its way in, and its text view may not exist
            // yet, so both are waited for before typing.
            ASSERT_TRUE(QTest::qWaitFor([comment] { return comment->textView() && comment->textView()->isVisible(); }));
            ASSERT_TRUE(UiDriver::type(comment->textView(), typed));
            return;
        }
        case SweptWrite::Approve:
        case SweptWrite::Decline:
            // Nothing leads up to these taps; this only makes sure that the row with both buttons
            // is there.
            ASSERT_TRUE(rowOf<ApprovalAction>(screen));
            return;
        case SweptWrite::Subscription:
            // Exactly one offer, so the request must not be subscribed to yet and sendWrite() has
            // its action to choose.
            ASSERT_EQ(offeredSubscription(screen), QStringList{QStringLiteral("Notify me")});
            return;
        case SweptWrite::Share:
            ASSERT_TRUE(chooseAction(screen, QStringLiteral("Share")));
            // The picker is fetched anew on each poll because it may not be open at first. Rows
            // count only once the search has ended, so that the click does not land on a list
            // about to change.
            ASSERT_TRUE(QTest::qWaitFor([&] { return sharePicker() && !sharePicker()->isSearching() && !sharePicker()->rows().isEmpty(); }, 10000));
            ASSERT_TRUE(UiDriver::click(sharePicker()->tableView()->cellForRow({0, 0})));
            return;
        case SweptWrite::Removal:
            ASSERT_TRUE(participants(screen));
            // sendWrite() removes the first participant, so there must be one.
            ASSERT_FALSE(participants(screen)->cells().isEmpty());
            return;
        case SweptWrite::Edit: {
            // The default openEditForm() returns null, so a fixture that sweeps edits has to
            // override it or fails here.
            TextFieldWidget *summary = openEditForm(screen);
            ASSERT_TRUE(summary);
            // The leading space keeps the new words apart from any summary text before them: "now"
            // is typed as " now".
            ASSERT_TRUE(UiDriver::type(summary->textView(), u' ' + typed));
            return;
        }
        }
    }

    // The tap that sends it.
    void sendWrite(SweptWrite write, Details *screen)
    {
        // Each case expects the screen as prepareWrite() left it for the same value. It does not
        // wait for the site's answer.
        switch (write) {
        case SweptWrite::CommentWithAFile:
        case SweptWrite::Comment:
            ASSERT_TRUE(screen->viewComment);
            ASSERT_TRUE(UiDriver::click(screen->viewComment->submitButton()));
            return;
        case SweptWrite::Transition:
            ASSERT_TRUE(UiDriver::clickText(screen->navigationController()->view(), Bundle::localized(QStringLiteral("done"))));
            return;
        case SweptWrite::Approve:
            ASSERT_TRUE(UiDriver::click(rowOf<ApprovalAction>(screen)->buttonApprove()));
            return;
        case SweptWrite::Decline:
            ASSERT_TRUE(UiDriver::click(rowOf<ApprovalAction>(screen)->buttonDecline()));
            return;
        case SweptWrite::Subscription:
            ASSERT_TRUE(chooseAction(screen, QStringLiteral("Notify me")));
            return;
        case SweptWrite::Share:
            ASSERT_TRUE(UiDriver::clickText(shownAlert()->view(), Bundle::localized(QStringLiteral("submit"))));
            // Once the sheet is gone, an alert that shownAlert() returns later is a new one, such
            // as a refusal.
            ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() == nullptr; }, 5000));
            return;
        case SweptWrite::Removal: {
            // value(0) would be null for an empty list, which prepareWrite() has ruled out.
            auto *remove = participants(screen)->cells().value(0)->findChild<QToolButton *>(QStringLiteral("buttonRemove"));
            ASSERT_TRUE(UiDriver::click(remove));
            // Removal asks first: the alert has to appear, its delete action is what sends the
            // write, and it has to close again.
            ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() != nullptr; }, 10000));
            ASSERT_TRUE(shownAlert()->triggerAction(Bundle::localized(QStringLiteral("delete"))));
            ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() == nullptr; }, 5000));
            return;
        }
        case SweptWrite::Edit:
            // The edit form must still be the top screen, since its right bar button is what
            // submits it.
            screen->navigationController()->topViewController()->navigationItem()->rightBarButtonItem()->trigger();
            return;
        }
    }

protected:
    // The screen's actions sheet opened and its row titled so tapped; false when either fails.
    virtual bool chooseAction(Details *screen, const QString &title) = 0;
    // Must return null when no alert is shown, because the waits above end on that.
    virtual platform::AlertController *shownAlert() const = 0;
    // A document chosen through the box's attachment button.
    virtual bool attachFile(CommentCreateView *box) = 0;
    // The request's edit form opened from the screen, its summary field ready to type in.
    virtual TextFieldWidget *openEditForm(Details *) { return nullptr; }
};
