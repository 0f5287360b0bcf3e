// The approvals of the details tab: the approve and decline buttons of the approval the
// customer may answer, the blocks of the approvals that wait for their approvers, and the
// decision sent to the site.

#include "details/Details.h"

#include "details/ApprovalAction.h"
#include "details/ApprovalUsers.h"
#include "details/WaitingForApprovalView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/PaddingLabel.h"
#include "session/RequestWrite.h"
#include "platform/ui/StackView.h"
#include "site/Bundle.h"

#include <QPushButton>

using platform::Json;

namespace {

QString detailsApprovalsLocalized(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

std::optional<QString> detailsApprovalsTextOf(const Json &value)
{
    return value.string();
}

// The approver's avatar as a PNG: the format joins a query the link already has.
std::optional<QString> approverAvatar(const Json &approver)
{
    const std::optional<QString> link = approver["_links"]["avatarUrls"]["48x48"].string();
    if (!link)
        return std::nullopt;
    return *link + (link->contains(u'?') ? QStringLiteral("&format=png") : QStringLiteral("?format=png"));
}

} // namespace

void Details::renderApprovalActions(const Json &approvals)
{
    const Json values = approvals["values"];
    if (!values.isArray() || values.size() == 0)
        return;
    // Only the newest approval can be answered.
    const Json last = values[values.size() - 1];
    if (last["canAnswerApproval"].boolean() != true)
        return;
    // Without its id the decision would be sent to the approvals list itself.
    const std::optional<QString> id = last["id"].string();
    if (!id || id->isEmpty())
        return;
    approvalId = *id;
    auto *bar = new ApprovalAction;
    bar->issueId = issueKey;
    bar->approvalId = approvalId;
    QPointer<Details> self(this);
    bar->approvePressedValue = [self](const QString &decision) {
        if (self)
            self->approve(decision);
    };
    // A decision still on its way from before this load keeps the new buttons waiting too.
    bar->buttonApprove()->setEnabled(!decisionInFlight_);
    bar->buttonDecline()->setEnabled(!decisionInFlight_);
    approvalActionView = bar;
}

void Details::renderPendingApprovals(const Json &approvals)
{
    for (const Json &approval : approvals["values"].elements()) {
        if (approval["finalDecision"].string() != QStringLiteral("pending"))
            continue;
        const QList<Json> approvers = approval["approvers"].elements();
        // Nobody to wait for: nothing to show.
        if (approvers.isEmpty())
            continue;
        auto *block = new WaitingForApprovalView(QStringLiteral("Approvals"),
                                                 QString::number(approvers.size()) + QStringLiteral(" approval needed"),
                                                 approval["name"].stringValue());
        waitingApproveView = block;
        for (const Json &entry : approvers) {
            const Json approver = entry["approver"];
            block->addArrangedSubview(new ApprovalUsers(detailsApprovalsTextOf(approver["displayName"]), detailsApprovalsTextOf(approver["emailAddress"]),
                                                        detailsApprovalsTextOf(entry["approverDecision"]), approverAvatar(approver)));
        }
        detailStackView->addArrangedSubview(block);
    }
}

void Details::approve(const QString &decision)
{
    // One decision at a time, also when an earlier screen of the request sent one.
    const RequestWrites *writes = RequestWrites::session();
    if (decisionInFlight_ || (writes && writes->isRunning(issueKey, RequestWrites::Kind::Approval)))
        return;
    decisionInFlight_ = true;
    setDecisionButtonsEnabled(false);
    activityIndicatorView->startAnimating();
    sendApprovalDecision(issueKey, approvalId, decision);
}

void Details::sendApprovalDecision(const QString &issueKey, const QString &approvalId, const QString &decision)
{
    // The decision is the session's: it is heard after the screen has gone, and every screen
    // of the request reads it again once it is in (see requestWriteEnded).
    QPointer<RequestWrites> writes = RequestWrites::session();
    QObject *write = writes ? static_cast<QObject *>(writes->begin(issueKey, RequestWrites::Kind::Approval, this)) : this;
    QPointer<Details> self(this);
    requestApi.answerApproval(write, issueKey, approvalId, decision)
        .done(write,
              [self, writes, write](const Json &) {
                  if (self)
                      self->decisionInFlight_ = false;
                  if (writes)
                      writes->end(write, true);
                  else if (self)
                      self->loadDetails(true);
              })
        .catchError(write, [self, writes, write](const HttpErrorHandler &error) {
            // The screen that decided says it while the user sees it and the site answered;
            // else the request's screens or the banner do, with the site's words, or as
            // unanswered when nothing whole came.
            if (self) {
                const bool says = !writes || RequestWrites::askerSays(self, error);
                self->approvalDecisionFailed(error, says);
                if (auto *decision = qobject_cast<RequestWrite *>(write); decision && says)
                    decision->markSaid();
            }
            if (writes)
                writes->endWithError(write, error);
        });
}

void Details::approvalDecisionFailed(const std::optional<HttpErrorHandler> &error, bool say)
{
    decisionInFlight_ = false;
    activityIndicatorView->stopAnimating();
    setDecisionButtonsEnabled(true);
    if (!say)
        return;
    if (error) {
        errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [](bool) {});
        return;
    }
    auto *alert = new platform::AlertController(detailsApprovalsLocalized("unableToConnect"), QString(),
                                                platform::AlertController::Style::Alert);
    alert->addAction(detailsApprovalsLocalized("ok"), platform::AlertAction::Style::Default);
    present(alert, true);
}

void Details::setDecisionButtonsEnabled(bool enabled)
{
    if (auto *bar = qobject_cast<ApprovalAction *>(approvalActionView.data())) {
        bar->buttonApprove()->setEnabled(enabled);
        bar->buttonDecline()->setEnabled(enabled);
    }
}

void Details::insertSectionTitle(int index, const QString &title)
{
    auto *label = new platform::PaddingLabel(title);
    label->setObjectName(QStringLiteral("sectionTitle"));
    label->setWordWrap(true);
    // In line with the rows it heads, whose text starts 12 points in.
    label->setLeftInset(12);
    label->setRightInset(12);
    label->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    label->setPalette(palette);
    detailStackView->insertArrangedSubview(label, index);
}

void Details::insertSeparator(int index)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("separator"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, platform::Color::fromHexString(QStringLiteral("#dadadb")));
    line->setPalette(palette);
    detailStackView->insertArrangedSubview(line, index);
}
