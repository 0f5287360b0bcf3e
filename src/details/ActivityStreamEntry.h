#pragma once

#include "details/CommentDetailView.h"
#include "platform/core/Json.h"
#include "platform/ui/AttributedString.h"

#include <QString>
#include <QTextCharFormat>

#include <optional>

class QWidget;

namespace platform {
class ViewController;
}

// One item of a request's activity stream as the activities tab shows it: a block for a
// comment or an approver's decision, a line for an approval request, a status or a
// resolution change. The texts are read from the string table when the item is built, so
// a language chosen meanwhile is the one shown.
class ActivityStreamEntry {
public:
    enum class Kind { Unknown, Decision, StatusUpdate, Comment, ApprovalCreated, ResolutionUpdate };

    ActivityStreamEntry() = delete;

    // The item's kind by its "type"; Unknown for other types and for an item without one.
    static Kind kindOf(const platform::Json &item);

    // The looks of the parts of an item's text.
    static QTextCharFormat strongStyle();
    static QTextCharFormat plainStyle();
    static QTextCharFormat dateStyle();
    static QTextCharFormat decisionStyle(const QString &decision);
    static QTextCharFormat targetStatusStyle();

    // "<approver> <decision> this request"; empty without a decision.
    static platform::AttributedString decisionTitle(const platform::Json &item);
    // "Your request was <DECISION> and its status changed to <STATUS>"; empty unless the
    // item has both.
    static platform::AttributedString decisionLine(const platform::Json &item);
    // "Request status changed to <status>. <date>"; empty without a status.
    static platform::AttributedString statusLine(const platform::Json &item);
    // "<author> <date>".
    static platform::AttributedString commentTitle(const platform::Json &item);
    // "This request needs approval. <date>".
    static platform::AttributedString approvalRequestedLine(const platform::Json &item);
    // "Request status changed to <STATUS> with resolution <resolution>. <date>"; empty
    // unless the item has both.
    static platform::AttributedString resolutionLine(const platform::Json &item);
    // The item's avatar as a PNG; none when the item names no avatar.
    static std::optional<QString> avatarLink(const platform::Json &item);

    // The view of the item, or null for an unknown kind. Comment bodies get the request's
    // media files and present their previews on presenter.
    static QWidget *build(const platform::Json &item, const CommentDetailView::Media &media,
                          platform::ViewController *presenter);
};
