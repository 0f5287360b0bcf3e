#include "details/ActivityStreamEntry.h"

#include "details/ApprovalView.h"
#include "details/DecisionColors.h"
#include "details/HistoryApprovalView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"

#include <QLayout>

using platform::AttributedString;
using platform::Json;

namespace {

QString activityStreamEntryLocalized(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

QString activityStreamEntryTextOf(const Json &item, const char *key) { return item[key].stringValue(); }

QTextCharFormat style(const char *face, qreal size, const QColor &colour)
{
    QTextCharFormat format;
    format.setFont(platform::Fonts::named(QString::fromUtf8(face), size));
    format.setForeground(colour);
    return format;
}

QColor activityStreamEntryNamed(const char *name) { return platform::NamedColors::color(QString::fromUtf8(name)); }

// Appends part and gives it format; parts without a format keep the label's own looks.
void add(AttributedString &text, const QString &part, const std::optional<QTextCharFormat> &format = std::nullopt)
{
    text.append(part, format.value_or(QTextCharFormat()));
}

// A line of its own stands at the tab's edge inset like the blocks' texts.
QWidget *standalone(HistoryApprovalView *line)
{
    if (QLayout *layout = line->containerView()->layout())
        layout->setContentsMargins(12, 8, 12, 8);
    return line;
}

} // namespace

ActivityStreamEntry::Kind ActivityStreamEntry::kindOf(const Json &item)
{
    const std::optional<QString> type = item["type"].string();
    if (!type)
        return Kind::Unknown;
    if (*type == QStringLiteral("approver-decision"))
        return Kind::Decision;
    if (*type == QStringLiteral("status-update"))
        return Kind::StatusUpdate;
    if (*type == QStringLiteral("requester-comment") || *type == QStringLiteral("worker-comment"))
        return Kind::Comment;
    if (*type == QStringLiteral("approval-created"))
        return Kind::ApprovalCreated;
    if (*type == QStringLiteral("resolution-update"))
        return Kind::ResolutionUpdate;
    return Kind::Unknown;
}

QTextCharFormat ActivityStreamEntry::strongStyle() { return style("Montserrat-Bold", 14, activityStreamEntryNamed("TitleTextColor")); }

QTextCharFormat ActivityStreamEntry::plainStyle() { return style("Montserrat-Medium", 14, activityStreamEntryNamed("TitleTextColor")); }

QTextCharFormat ActivityStreamEntry::dateStyle()
{
    return style("Montserrat-Medium", 12, activityStreamEntryNamed("DescriptionTextColor"));
}

QTextCharFormat ActivityStreamEntry::decisionStyle(const QString &decision)
{
    const auto [text, background] = DecisionColors::decisionColors(decision);
    QTextCharFormat format = style("Montserrat-Medium", 14, text);
    format.setBackground(background);
    return format;
}

QTextCharFormat ActivityStreamEntry::targetStatusStyle()
{
    return style("Montserrat-Bold", 14, activityStreamEntryNamed("ResolvedTextInActivityColor"));
}

AttributedString ActivityStreamEntry::decisionTitle(const Json &item)
{
    const QString decision = activityStreamEntryTextOf(item, "decision");
    AttributedString title;
    if (decision.isEmpty())
        return title;
    add(title, activityStreamEntryTextOf(item, "approverName") + u' ', strongStyle());
    add(title, decision + u' ' + activityStreamEntryLocalized("thisRequest"), plainStyle());
    return title;
}

AttributedString ActivityStreamEntry::decisionLine(const Json &item)
{
    const QString decision = activityStreamEntryTextOf(item, "decision");
    const QString toStatus = activityStreamEntryTextOf(item, "toStatus");
    AttributedString line;
    if (decision.isEmpty() || toStatus.isEmpty())
        return line;
    add(line, activityStreamEntryLocalized("yourRequestWas") + u' ');
    add(line, decision.toUpper(), decisionStyle(decision));
    add(line, u' ' + activityStreamEntryLocalized("statusChangedTo") + u' ');
    add(line, toStatus.toUpper(), targetStatusStyle());
    return line;
}

AttributedString ActivityStreamEntry::statusLine(const Json &item)
{
    const QString status = activityStreamEntryTextOf(item, "status");
    AttributedString line;
    if (status.isEmpty())
        return line;
    add(line, activityStreamEntryLocalized("requestStatusChangedTo") + u' ', plainStyle());
    add(line, status, strongStyle());
    add(line, QStringLiteral(". "), plainStyle());
    add(line, activityStreamEntryTextOf(item, "friendlyDate"), dateStyle());
    return line;
}

AttributedString ActivityStreamEntry::commentTitle(const Json &item)
{
    AttributedString title;
    add(title, activityStreamEntryTextOf(item, "author"), plainStyle());
    add(title, QStringLiteral(" "));
    add(title, activityStreamEntryTextOf(item, "friendlyDate"), dateStyle());
    return title;
}

AttributedString ActivityStreamEntry::approvalRequestedLine(const Json &item)
{
    AttributedString line;
    add(line, activityStreamEntryLocalized("requestRequiresApproval") + u' ', strongStyle());
    add(line, activityStreamEntryTextOf(item, "friendlyDate"), dateStyle());
    return line;
}

AttributedString ActivityStreamEntry::resolutionLine(const Json &item)
{
    const QString status = activityStreamEntryTextOf(item, "status");
    const QString resolution = activityStreamEntryTextOf(item, "resolution");
    AttributedString line;
    if (status.isEmpty() || resolution.isEmpty())
        return line;
    add(line, activityStreamEntryLocalized("requestStatusChangedTo") + u' ', plainStyle());
    add(line, status.toUpper(), strongStyle());
    add(line, u' ' + activityStreamEntryLocalized("withResolution") + u' ', plainStyle());
    add(line, resolution, strongStyle());
    add(line, QStringLiteral(". "), plainStyle());
    add(line, activityStreamEntryTextOf(item, "friendlyDate"), dateStyle());
    return line;
}

std::optional<QString> ActivityStreamEntry::avatarLink(const Json &item)
{
    // An empty link names no picture: the format alone would be fetched from the screen's
    // own address.
    const QString link = activityStreamEntryTextOf(item, "avatarUrl");
    if (link.isEmpty())
        return std::nullopt;
    return link + QStringLiteral("?format=png");
}

QWidget *ActivityStreamEntry::build(const Json &item, const CommentDetailView::Media &media,
                                    platform::ViewController *presenter)
{
    switch (kindOf(item)) {
    case Kind::Decision: {
        auto *block = new ApprovalView(decisionTitle(item), activityStreamEntryTextOf(item, "friendlyDate"), avatarLink(item), std::nullopt);
        block->setObjectName(QStringLiteral("decisionBlock"));
        const AttributedString line = decisionLine(item);
        if (!line.isEmpty())
            block->addArrangedSubview(new HistoryApprovalView(line));
        return block;
    }
    case Kind::Comment: {
        auto *block = new ApprovalView(commentTitle(item), std::nullopt, avatarLink(item), std::nullopt);
        block->setObjectName(QStringLiteral("commentBlock"));
        block->addArrangedSubview(new CommentDetailView(activityStreamEntryTextOf(item, "comment"), media, presenter));
        return block;
    }
    case Kind::StatusUpdate:
        return standalone(new HistoryApprovalView(statusLine(item)));
    case Kind::ApprovalCreated:
        return standalone(new HistoryApprovalView(approvalRequestedLine(item)));
    case Kind::ResolutionUpdate:
        return standalone(new HistoryApprovalView(resolutionLine(item)));
    case Kind::Unknown:
        break;
    }
    return nullptr;
}
