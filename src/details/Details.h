#pragma once

#include "details/DetailApi.h"
#include "details/TransitionCommentOpener.h"
#include "form/fields/datafeed/NFeedRestApi.h"
#include "form/screen/AddonCloudApi.h"
#include "platform/core/Json.h"
#include "platform/core/LoadTickets.h"
#include "platform/core/Promise.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"
#include "session/CommonErrors.h"
#include "session/CommonRestApi.h"
#include "session/RequestWrites.h"
#include "site/Common.h"
#include "site/DefaultDataHolder.h"
#include "site/DetailScreenContent.h"
#include "site/HttpErrorHandler.h"
#include "site/UserInfo.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CommentCreateView;
class CommentDraft;
class RequestWrite;
class CreateFields;
class QScrollArea;
class ScrollableSegmentedControl;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class FloatingActionButton;
class RefreshControl;
class StackView;
} // namespace platform

// The request details screen: one request of the signed-in customer in two tabs, "details"
// (header, fields, approvals, add-on panels) and "activities" (the activity stream and the
// comment box), with the actions of the request, pull to refresh and the error pages.
//
// One load sends the portal's models call and the request's four REST reads together and
// builds the sections once all five have settled: one round trip after the load starts.
// What takes a second round (the edit permission, the add-ons' services) joins later
// without moving what is shown. Loads are numbered: only the newest one
// touches the tabs and fields; an older one that settles later only ends its indicator.
//
// The section builders are members that the screen's sections fill in; here they only mark
// their place in the load.
class Details : public platform::ViewController, public TransitionCommentOpener {
    Q_OBJECT
public:
    // One load: its ticket and which indicator it shows.
    struct Load {
        platform::LoadTickets::Ticket ticket;
        bool showSpinner = true;
        bool finished = false;
        // Add-on chains of the load still running (the walk over the panels counts as one);
        // they do not hold the load's indicator.
        int openPanelChains = 0;
    };
    using LoadTicket = std::shared_ptr<Load>;

    explicit Details(QObject *parent = nullptr);
    ~Details() override;

    // Set by the opener before the screen is shown.
    QString issueKey;
    QString issueId;
    QString portalId;
    bool isComment = false;
    std::function<void(bool)> callback;
    // Raised by the transition comment screen: the next appearance reloads.
    bool reloadView = false;
    void transitionPerformed() override { reloadView = true; }

    // Views (made with the view).
    platform::StackView *stackView = nullptr;
    platform::StackView *detailStackView = nullptr;
    platform::StackView *approvedStatus = nullptr;
    platform::StackView *commentView = nullptr;
    QScrollArea *scrollView = nullptr;
    ScrollableSegmentedControl *segmentController = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    platform::FloatingActionButton *actionButton = nullptr;
    platform::RefreshControl *refreshController = nullptr;
    platform::BarButtonItem *btnLeftMenu = nullptr;
    QPointer<CommentCreateView> viewComment;
    // Set by the approvals section.
    QPointer<QWidget> approvalActionView;
    QPointer<QWidget> waitingApproveView;
    // Bottom space of the scroll view: 10 on the details tab, 80 on the activities tab.
    int scrollViewBottomConstraint = 10;

    // REST clients and services.
    DetailApi requestApi;
    AddonCloudApi addonApi;
    NFeedRestApi nFeedApi;
    CommonRestApi modelApiFunc;
    Common common;
    CommonErrors *errorsInCommon = nullptr;
    std::shared_ptr<UserInfo> entityInfo;

    // What the load read.
    QString approvalId;
    QString requestTypeId;
    QString navigationTitle;
    QString serviceDeskId;
    QString reporterKey;
    QList<DefaultDataHolder> modelArray;
    QList<DetailScreenContent> detailsContent;
    std::optional<QList<platform::Json>> activityStream;
    std::optional<QList<platform::Json>> mediaFiles;
    std::optional<QString> clientId;
    std::optional<QString> endpointUrl;
    std::optional<QString> token;
    int showMoreNumber = 20;
    int numberOfCommentsShown = 0;
    int itemsShown = 0;
    // The load's activity stream waits to be built: the tab is hidden (see buildPendingActivity).
    bool activityPending = false;

    // The request's header: summary, the approval row when set, status (a tap offers the
    // transitions), creator, service desk, request type and date.
    void addHeaderRows(const platform::Json &issue, const platform::Json &reporter, const platform::Json &portal);
    // The people and the organisations the request is shared with, each list only when it
    // has someone; their chips can be removed unless the site says they cannot.
    void addSharedWithRows(const platform::Json &participants, const platform::Json &organisations,
                           std::optional<bool> canRemoveParticipants);
    // The description's HTML in a list of fields; empty when there is none.
    QString descriptionHTML(const platform::Json &fields) const;
    // The description of a list of fields as styled text in the HTML's own looks.
    platform::AttributedString descriptionAttributedText(const platform::Json &fields) const;
    // The address of the request type's icon; empty for the default picture.
    QString requestTypeIconAddress(const platform::Json &issue) const;
    static bool containsHTMLTag(const QString &text);
    // The text is one whole element: it starts with a lower-case tag and ends with ">".
    static bool isWholeElement(const QString &html);
    // The text of a description value: of its document when it carries one (a line per
    // block), else its text.
    static QString plainDescriptionText(const platform::Json &description);

    // The models body of one load.
    static platform::Json modelsBody(const QString &portalId, const QString &issueKey);

    void loadDetails(bool showSpinner);
    // The tap on approve or decline: sends the button's own decision unless one is on its
    // way already (the buttons are disabled until it is answered).
    void approve(const QString &decision);
    void sendApprovalDecision(const QString &issueKey, const QString &approvalId, const QString &decision);
    // Ends the decision's indicator, gives the buttons back and shows the failure unless the
    // decision's end is left to say it.
    void approvalDecisionFailed(const std::optional<HttpErrorHandler> &error, bool say = true);
    bool isDecisionInFlight() const { return decisionInFlight_; }
    // A section title row and a separator row of the details tab, inserted at index.
    void insertSectionTitle(int index, const QString &title);
    void insertSeparator(int index);
    void showSegment(ScrollableSegmentedControl *control);
    // The comment entry: the activities tab with the box, titled "addComment". A box still
    // sending from before comes back as it is; a box opened anew shows the given draft, else
    // the oldest an earlier box of the request left.
    void showCommentBox(CommentDraft *draft = nullptr);
    bool isCommentBoxOpen() const { return commentBoxOpen_; }
    // A comment box with text or files, or a comment on its way from this screen.
    bool holdsUnsentWork() const;
    // The end of a comment's sending: a sent one closes the box and reloads the request; a
    // failed one gives the box back as it was, reopened when the user had left it, and says
    // why: the site's words, or no answer (look at the request before sending again); a file
    // that failed to go up is the field's to show.
    void commentSent(RequestWrites::Outcome outcome, const QString &siteWords = QString());
    void showNoActivityState();
    void showErrorState(const HttpErrorHandler &failure);
    // The back action: closes the comment box (a comment on its way goes on being sent),
    // otherwise the screen (a comment on its way is the session's and goes on all the same).
    void goBack();
    // The actions button: the request's actions in a sheet.
    void openActionSheetWithSender();

    // The screen's own two actions, keyed so that a site action of the same title does
    // what its own key says: sharing the link, then the comment entry.
    static QString shareLinkKey() { return QStringLiteral("shareLink"); }
    static QString addCommentKey() { return QStringLiteral("addComment"); }
    static QList<DefaultDataHolder> ownActions();
    // The share-with sheet's end: a failure the site named is said (a share made reloads every
    // screen of the request through the session's writes).
    void shareWithCompleted(bool success, const std::optional<HttpErrorHandler> &error);
    // Subscribes or unsubscribes (by the action's key) by the request's numeric id.
    void setNotificationSubscription(const QString &key, const QString &issueId);
    // A failed change is said; a change made shows through showSubscribed.
    void subscriptionChanged(bool success, const std::optional<HttpErrorHandler> &error);
    // The site's last answer: every subscription entry offers the other change.
    void showSubscribed(bool subscribed);
    // The edit form of the request, set up from what the load read and pushed on this
    // screen's navigation half a second later, unless the screen has gone by then.
    void openEditScreen();
    static constexpr int editPushDelayMs = 500;
    void loadMoreActivityIfAtBottom();
    // Ends the load's indicator, once per load; the indicator stops when no load that
    // shows it is left.
    void finishLoading(const LoadTicket &load);
    bool isCurrentLoad(const LoadTicket &load) const { return load && load->ticket.isCurrent(); }
    // The ticket of the newest load (never current before the first).
    platform::LoadTickets::Ticket newestLoad() const;
    // The number of the newest load (0 before the first).
    int loadGeneration() const { return int(newestLoad().number()); }

    // The SLA section from the extender's right-panel items (those keyed "sla"): one row per
    // SLA with a running cycle, else one per completed cycle. The items come a round after
    // the tab is shown, so the section joins below everything it holds, where it moves
    // nothing the user is reading.
    void addSlaSection(const QList<platform::Json> &panelItems);
    // Rows of an SLA inserted at index, each row above the one before; the number inserted.
    int addCompletedSlaRows(const QList<platform::Json> &cycles, const QString &slaName, int index);
    int addOngoingSlaRow(const platform::Json &cycle, const QString &slaName, int index);
    // The extender's two answers of a request (right-panel data, then dynamic-forms
    // configuration), each a value or a failure: the SLAs, then the extender's fields.
    void handleExtenderPanelData(const LoadTicket &load,
                                 const QList<platform::Settled<platform::Json, HttpErrorHandler>> &results,
                                 const QString &token, const QString &projectId,
                                 const QString &issueTypeId);
    // The extender's rows of a request below everything the tab holds: its two answers
    // (saved values, then bundle definitions), each a value or a failure, read as the
    // configured fields list them. A failed first answer shows nothing.
    void renderExtenderFields(const QList<platform::Settled<platform::Json, HttpErrorHandler>> &results,
                              const QList<platform::Json> &configFields);
    // The data-feed add-on's values of a request, one row per item, below everything the tab holds.
    void renderDataFeedValues(const platform::Json &reply);
    // Rows that joined the shown tab are laid out at once, in as many passes of the layout
    // as their sizes take, so that the next frame shows them at their height: left to the
    // event loop, the frames between the passes squeeze the rows above into the old height.
    void settleJoinedRows();
    // An add-on chain of the load starts or ends. The rows of a chain arrive when its
    // answers come; the load's indicator has ended with the screen's own sections.
    void startPanelChain(const LoadTicket &load);
    void endPanelChain(const LoadTicket &load);
    // Whether add-on answers of any load are still out (for tests and the tour, which wait
    // for the add-on rows too).
    bool addOnsLoading() const { return openPanelChains_ > 0; }
    // The text between marker and the next double quote; nothing without both.
    static std::optional<QString> quotedValueAfter(const std::optional<QString> &html, const QString &marker);

    // What a status page shows (for tests and the tour).
    QString statusMessage() const;

signals:
    // The newest load has handed everything to the section builders.
    void detailsFilled();
    // A status page was shown.
    void statusShown(const QString &message);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Section builders, filled in by the sections of the screen.
    virtual void parseRequestActions(const platform::Json &reqDetails, bool canEdit);
    // The request may be edited: the sheet's actions are led by "edit" from now on.
    virtual void addEditAction(const platform::Json &reqDetails);
    virtual void renderApprovalActions(const platform::Json &approvals);
    virtual void renderRequest(const platform::Json &models, const platform::Json &request,
                               const platform::Json &insightValues, const platform::Json &issue,
                               const platform::Json &reporter, const platform::Json &portal,
                               const platform::Json &attachments);
    virtual void renderPendingApprovals(const platform::Json &approvals);
    virtual void renderActivityStream();
    // Builds the activity stream that the load left for after the details tab's first frame,
    // if it still waits: then, or as soon as the activities tab is chosen.
    void buildPendingActivity();
    // The cloud add-on panels of the request: a chain for each panel it takes, whose rows
    // are added when its answers come.
    virtual void loadExtenderPanels(const LoadTicket &load, const platform::Json &models, const platform::Json &issue);
    // The SLAs of a server site's SLA panel, part of the first round: below the status row.
    virtual void loadSlaPanel(const platform::Json &models, bool approvalRowShown);
    // The data-feed panel's values, read with the token of the panel's page; calls
    // endPanelChain(load) once done.
    virtual void loadDataFeedValues(const LoadTicket &load, const QString &pageURL);
    // The extender's own fields of the request, as its dynamic-forms configuration lists them.
    virtual void loadExtenderFields(const LoadTicket &load, const platform::Json &configuration, const QString &token,
                                    const QString &projectId, const QString &issueTypeId);
    // The chosen row of the actions sheet.
    virtual void handleActionSheetChoice(const DefaultDataHolder &choice);
    // The tap on the status row: the request's transitions.
    virtual void openTransition();
    // The request's attachments, after its fields.
    virtual void addAttachmentsSection(const platform::Json &attachments);

private:
    // The session's writes on this request (see DetailsWrites.cpp).
    void observeRequestWrites();
    // The controls of a write on its way wait, whichever screen started it and whenever this
    // one was built: asked of the session's writes now, and again as writes start and end.
    void showWritesOnTheirWay();
    // The actions sheet's rows, those whose write is on its way waiting.
    QList<DefaultDataHolder> actionsOffered() const;
    void requestWriteEnded(RequestWrite *write);
    void commentWriteEnded(RequestWrite *write);
    bool isShown() const;
    // Reads the request again now when shown, else when it shows again.
    void reloadWhenShown();
    // What an earlier comment box of this request left with the session (a failed send, a
    // draft, or one still on its way): to look at, and to take into this screen's box.
    CommentDraft *keptCommentDraft() const;
    CommentDraft *takeKeptCommentDraft();
    void sayCommentNotSent(RequestWrites::Outcome outcome, const QString &siteWords = QString());
    void sayNoAnswer();
    // A write of the request ended without being done: said here when this screen shows,
    // refused under the title's key with the site's words.
    void sayWriteFailed(RequestWrite *write, const char *refusedTitleKey);
    void setupActionsButton();
    void setupCommentButton();
    void setupSegmentedControl();
    void setupNavigationBar();
    void applyBottomSpace(int space);
    // False when the load ends here, without handing its sections on.
    bool handleDetailResponses(const LoadTicket &load, const QList<platform::Settled<platform::Json, HttpErrorHandler>> &results);
    void fillSections(const LoadTicket &load, const platform::Json &issue, const platform::Json &approvals,
                      const platform::Json &models, const platform::Json &request, const platform::Json &insight,
                      const platform::Json &reporter, const platform::Json &portal, const platform::Json &attachments);
    void showStatus(const QString &messageKey, const QString &buttonKey, const QString &image,
                    std::function<void()> action);
    void showStatusText(const QString &description, const QString &buttonKey, const QString &image,
                        std::function<void()> action);
    void removeStatus();
    void retryFromErrorState();
    void signOut();
    bool isCloud() const;
    // The section's title at index, its rows and separator below it.
    void insertSlaSection(const QList<platform::Json> &slas, int index, const char *ongoingKey,
                          const char *completedKey);
    void addFieldRows(const DetailScreenContent &record, const platform::Json &request, const platform::Json &issue);
    void addDescriptionRow(const platform::Json &description, const QString &title, const platform::Json &request,
                           const platform::Json &issue);
    // A read-only chip list of these values at the end of the tab, its chips laid out at once.
    void addChipList(const QString &title, const QList<platform::Json> &values);
    // A bundle's rows for a configured field; false when the bundle cannot be read, so the
    // field's dynamic rows stand in.
    bool addBundleRows(const QString &fieldId, const QHash<QString, platform::Json> &properties,
                       const QHash<qint64, platform::Json> &definitions);
    void addBundleSubfieldRow(const platform::Json &subfield, const platform::Json &value);
    // The rows of a dynamic field: one per entry the request saved under its id, showing value.
    void addDynamicFieldRows(const QList<platform::Json> &saved, const platform::Json &value);
    void loadDataFeedValuesWithToken(const LoadTicket &load, const QString &token);
    void setDecisionButtonsEnabled(bool enabled);
    void pushEditScreen(CreateFields *editor);
    // Closes the box onto the tab segment.
    void closeCommentBox(int segment);

    // While set, renderRequest leaves its field and file rows in rowsBelowTop_ (see fillSections).
    bool holdingRowsBelowTop_ = false;
    std::function<void()> rowsBelowTop_;
    // Whether the rows built so far cover the page's first screen.
    bool topFillsScreen() const;
    // Builds rows that belong below anchor: they are added after it, above any row that
    // joined the tab since (an add-on's), into a hidden page shown again at once.
    void joinRowsBelow(QWidget *anchor, const std::function<void()> &build);
    // Shows the page its rows were built into while hidden, laid out and settled at once.
    void showBuiltPage();

    bool commentBoxOpen_ = false;
    // The tab the comment box returns to.
    int segmentBeforeComment_ = 1;
    // The screen owns a send to its end: a box left while sending waits here, hidden.
    QPointer<CommentCreateView> sendingComment_;
    bool decisionInFlight_ = false;
    // A comment sent from an earlier screen of the request failed: said when this one appears.
    bool commentNotSentToSay_ = false;
    RequestWrites::Outcome commentOutcomeToSay_ = RequestWrites::Outcome::Refused;
    QString commentWordsToSay_;
    int spinnerLoads_ = 0;
    int refreshLoads_ = 0;
    // Turns while a write of the request is on its way; the load's own spinner stops with
    // its load.
    platform::ActivityIndicator *writesIndicator_ = nullptr;
    // Add-on chains still running, of every load.
    int openPanelChains_ = 0;
};
