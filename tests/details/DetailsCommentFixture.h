#pragma once

#include "DetailsActionsFixture.h"

#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "details/CommentCreateView.h"
#include "details/CommentDetailView.h"
#include "details/CommentTextDocument.h"
#include "AttachmentUploadRoutes.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StackView.h"
#include "session/CommonLogout.h"
#include "session/RequestWrites.h"
#include "ui/ScrollableSegmentedControl.h"
#include "support/QueuedFilePicker.h"

#include <QAccessible>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

inline const std::string kAttach = "/rest/servicedeskapi/request/10010/attachment";
inline const std::string kComment = "/rest/servicedeskapi/request/10010/comment";
inline const std::string kUpload = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";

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

    AttachmentFieldWidget *fileRow() const
    {
        return box ? box->attachmentView()->findChild<AttachmentFieldWidget *>() : nullptr;
    }

    std::vector<std::string> uploadedNames() const
    {
        std::vector<std::string> names;
        for (const testsite::RecordedRequest &upload : site.requestsTo(kUpload))
            for (const auto &part : testsite::AttachmentUploadRoutes::partsOf(upload))
                names.push_back(part.fileName);
        return names;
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

    // The ways a request screen goes other than by its Back button.
    enum class Way { EdgeDrag, Replaced };
    void leave(Way way)
    {
        QPointer<Details> gone(details);
        if (way == Way::EdgeDrag) {
            QWidget *view = details->view();
            ASSERT_NE(view->childAt(QPoint(10, view->height() / 2)), nullptr);
            UiDriver::dragFromLeftEdge(view);
        } else {
            // What a language switch does to the whole window, and the tablet's split view
            // to its detail column: the screen is let go.
            window->setRootViewController(new platform::ViewController);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000)) << "the screen has gone";
        details = nullptr;
    }

    QueuedFilePicker picker;
    QTemporaryDir folder;
    Details *details = nullptr;
    QPointer<CommentCreateView> box;
};
