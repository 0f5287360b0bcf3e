#pragma once

#include "form/engine/CreateFunc.h"
#include "form/screen/AddonCloudApi.h"
#include "form/screen/CreateFieldsApi.h"
#include "form/screen/FormSources.h"
#include "form/screen/UploadAttachment.h"
#include "platform/core/LoadTickets.h"
#include "platform/core/Promise.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"
#include "session/CommonRestApi.h"
#include "session/HttpClientAPIs.h"
#include "site/CreateAttachmentObject.h"
#include "site/SentRequest.h"
#include "site/Common.h"
#include "site/UserInfo.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CommonErrors;
class ReadMoreTextView;

namespace platform {
class ActivityIndicator;
class BarButtonItem;
class RefreshControl;
class TableView;
} // namespace platform

// The screen on which a customer fills in the form of one request type, to raise a new
// request or to change an existing one. Openers set portalId, serviceDeskId and
// requestTypeId (and for an edit isEdit, reporterKey and issueKey) before it is shown.
//
// From top to bottom in one list: the request type's description, cut to three lines with
// a toggle, then the form's rows, which the engine keeps as records and the list builds
// only while they are on screen. The button on the right of the navigation bar submits.
// While it loads it shows a spinner (or the pull-to-refresh control the user pulled); a
// failed load shows a status page with "Refresh", signs in again after a 401, or offers to
// sign out when the credentials are gone.
//
// Every load carries a generation: the answers of a load that a later one superseded are
// dropped, so overlapping loads build one form. One submission runs at a time; while it
// runs, the button, Enter, a retry and a pull start nothing.
class CreateFields : public platform::ViewController {
    Q_OBJECT
    Q_PROPERTY(QString portalId MEMBER portalId)
    Q_PROPERTY(QString serviceDeskId MEMBER serviceDeskId)
    Q_PROPERTY(QString requestTypeId MEMBER requestTypeId)
    Q_PROPERTY(bool isEdit MEMBER isEdit)
    Q_PROPERTY(QString reporterKey MEMBER reporterKey)
    Q_PROPERTY(QString issueKey MEMBER issueKey)
public:
    explicit CreateFields(QObject *parent = nullptr);
    ~CreateFields() override;

    ReadMoreTextView *createDescription = nullptr;
    // The list that scrolls the description and the form's rows.
    platform::TableView *scrollView = nullptr;
    QString portalId;
    QString projectId;
    QString serviceDeskId;
    QString requestTypeId;
    bool isEdit = false;
    // The site's XSRF token for the portal's web form.
    QString token;
    QString issueId;
    platform::BarButtonItem *createButton = nullptr;
    CreateFieldsApi requestApi;
    Common common;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    FieldRecordList::Record attachmentView;
    std::shared_ptr<UserInfo> entityInfo;
    CommonRestApi modelApiFunc;
    CreateFunc *commonCreateFunc = nullptr;
    CommonErrors *errorsInCommon = nullptr;
    platform::RefreshControl *refreshController = nullptr;
    QString reporterKey;
    QString issueKey;

    // Keeps the transition of the last request shown on a phone.
    platform::ViewController *animator = nullptr;
    HttpClientAPIs httpAPIs;
    // The add-ons' cloud services of a cloud form.
    AddonCloudApi addonApi;
    UploadAttachment *atachementupload = nullptr;

    // The portal models body of the create form, for a cloud or a server site.
    platform::Json createFormModelsBody() const;

    // ---- Loading the form ----
    using Results = QList<platform::Settled<platform::Json, HttpErrorHandler>>;
    using ResultsPromise = platform::Promise<Results, HttpErrorHandler>;

    // Loads the form's definition again; firstLoad shows the spinner, a pull the control.
    virtual void loadForm(bool firstLoad);
    // The portal models, the request type's field list and the Insight configuration, sent
    // together; settles with the three outcomes in that order once all have settled.
    ResultsPromise startFormRequests(const platform::Json &models);
    // The three outcomes of a load: what the screen keeps, then the road to a builder.
    void readFormResponses(const Results &results, bool firstLoad);
    // A JSON object of the data-feed page's meta values, "jwtToken" among them.
    RestPromise readDataFeedPageMeta(const QString &url);
    void stopLoadingIndicator(bool firstLoad);
    // Whether a load is under way (its answers not yet built into a form).
    bool isLoading() const { return loading_; }

    // The text between the end of marker's first occurrence in html and the next double
    // quote; nothing without the marker or the quote.
    static std::optional<QString> cutValue(const QString &html, const QString &marker);
    // "fieldId=<id>&" for each data-feed field of a server form, in list order.
    static QString dataFeedQuery(const platform::Json &fieldList, const platform::Json &formFields);

    // ---- Building the form ----
    // The plain builder: the bodies seeded anew, one record per shown entry of the form.
    virtual void buildForm(const FormSources &sources);
    // A server form with data-feed fields, built with the add-on's input configuration of
    // those fields (their kinds come from it). The load stops the indicator afterwards.
    virtual void buildServerDataFeedForm(const platform::Json &configuration, const FormSources &sources);
    // The data-feed field input configuration of a server form; query as dataFeedQuery builds it.
    RestPromise getDataFeedInputConfiguration(const QString &query);

    // A cloud form whose page carries add-on panels: the add-ons' answers are fetched
    // together and folded into the form. pageMeta is the data-feed page's meta values; its
    // text "jwtToken" (empty included) is the data-feed add-on's token. An extender token
    // (empty included) has the extender add-on asked. Without either the plain form.
    virtual void fetchCloudAddonData(const platform::Json &pageMeta, const std::optional<QString> &extenderToken,
                                     const QString &locale, const FormSources &sources);
    // The same without the data-feed add-on (its page could not be read).
    virtual void fetchExtenderData(const std::optional<QString> &extenderToken, const QString &locale,
                                   const FormSources &sources);
    // The four add-on answers, each settled: the items configuration, the dynamic forms, the
    // request createmeta and the translations. A call without its token is not sent; its
    // slot holds an empty array.
    ResultsPromise startAddonRequests(const std::optional<QString> &dataFeedToken,
                                      const std::optional<QString> &extenderToken, const QString &locale);
    // One bundle's definition from the extender add-on.
    RestPromise getBundledFields(const QString &bundleId, const QString &token);
    // Folds the four answers into the form: the plain form when neither the data feed nor
    // the dynamic forms gave anything; the bundles fetched first when the dynamic forms name
    // any, then the extender form; otherwise a form of what arrived.
    virtual void buildCloudAddonForm(const Results &results, const std::optional<QString> &dataFeedToken,
                                     const std::optional<QString> &extenderToken, const FormSources &sources);
    // The portal fields with the data-feed configuration, the data-feed add-on's items, then
    // the extender add-on's fields and bundles from dynamicForms.
    virtual void buildExtenderForm(const platform::Json &configuration, const platform::Json &dynamicForms,
                                   const FormSources &sources);
    // The bundle id a dynamic-forms field id names: its last "_"-separated part, when the id
    // holds "bundledField"; nothing otherwise.
    static std::optional<QString> bundleIdOf(const platform::Json &fieldId);

    void setupCreateButton();
    void setupDescription();
    // What a failed load shows for its HTTP status.
    void handleLoadFailure(const HttpErrorHandler &failure);

    // The message of the status page shown now, empty without one.
    QString statusMessage() const;

    // ---- Submitting ----
    void startSubmission();
    void attachmentsUploaded(bool success);
    void validateAndSubmit();
    void submit(const platform::Json &restBody, const platform::Json &webFormBody);
    void afterRestCreate(const platform::Json &answer);
    void openCreatedRequest(const platform::Json &answer);
    platform::ViewController *makeDetailsScreen();
    // After a creation: the form as the request type opened, built again from its answers.
    void showFreshForm();
    void presentSliding(platform::ViewController *screen);
    void submissionFailed(const HttpErrorHandler &error);
    void retryUploadingAttachment();
    // A post of this screen that leaving it cuts (uploads).
    void tracked(const SentRequest &sent);
    // Cancels this screen's own uploads still in flight; a creation post already sent runs on.
    void cancelPendingPosts();
    // Whether a submission is under way.
    bool isSubmitting() const { return submitting_; }
    // Whether going would lose something of the user's: a submission on its way, or what the
    // user gave the form.
    bool holdsUnsentWork() const;
    // Whether the web form's failure is the site's clear refusal of the form (a whole 4xx
    // answer, or the portal's page instead of the new request), after which the REST post
    // may follow; any other failure leaves open whether the request was created.
    static bool webFormRefused(const HttpErrorHandler &error);
    // The key of the request whose portal page a web form's answer is (the portal sends a
    // taken form on to it); none for any other answer.
    static std::optional<QString> createdRequestOfPage(const HttpErrorHandler &error);
    // The key a creation answer names: "issueKey", else "key", when text; nothing else.
    static std::optional<QString> createdKey(const platform::Json &answer);

signals:
    // The portal models answer of a load arrived; the rows of the previous load are gone.
    void formDefinitionLoaded(const platform::Json &models, bool firstLoad);
    void statusShown(const QString &message);
    // A form was built from a load's answers (its records are in the engine's list).
    void formBuilt();
    // A submission ended: a request was created (its key, empty when the site named none),
    // an edit was saved, or it failed.
    void requestCreated(const QString &issueKey);
    void editSaved();
    void submissionEnded();

public slots:
    void createDataWithSender();
    void pulledRefreshControl();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the screen keeps of a models answer.
    void readModels(const platform::Json &models);
    // The road of a form with fields: server data-feed configuration, cloud panels, or none.
    void serverRoad(const FormSources &sources);
    void cloudRoad(const FormSources &sources);
    // Sends one load's add-on calls; their answers go to the cloud add-on builder unless a
    // later load took over.
    void joinAddonAnswers(const std::optional<QString> &dataFeedToken, const std::optional<QString> &extenderToken,
                          const QString &locale, const FormSources &sources);
    // The core every builder shares: the bodies seeded anew, the portal fields walked (their
    // data-feed kinds from configuration when there is one), then afterWalk; the spinner
    // stops unless the caller stops it itself.
    void assembleForm(const FormSources &sources, const std::optional<platform::Json> &configuration,
                      const std::function<void()> &afterWalk, bool stopsLoading);
    // A load's answer still belongs to the latest load.
    bool current(const platform::LoadTickets::Ticket &load) const { return load.isCurrent() && loading_; }
    // The ticket of the load on its way, which every later call of that load carries.
    platform::LoadTickets::Ticket newestLoad() const;
    // The load ended: its indicator stops and a later pull may start another.
    void endLoad(bool firstLoad);
    void endSubmission();
    void showStatus(const QString &messageKey, const QString &imageName);
    void showStatusText(const QString &description, const QString &imageName);
    void removeStatus();
    void relayoutHeader();
    // Before the form is laid out again: what the user gave beside the fields' values (the
    // attachment field itself, the bundles' rows), which the rebuilt form takes back. A
    // form already gone (a failed load) keeps what was taken before.
    void keepGivenItems();

    QWidget *header_ = nullptr;
    bool loading_ = false;
    bool submitting_ = false;
    // Create was asked for while a load was on its way: it starts once that load ended, on
    // the form that load left, so no reload replaces the records a submission uses.
    bool submitWhenLoaded_ = false;
    // The screen is being left: a post cut by that shows nothing.
    bool leaving_ = false;
    // This screen's posts that leaving it cuts (web creations, uploads).
    QList<SentRequest> ownPosts_;
    // The creation on its way, a write of the signed-in session: it outlives this screen.
    QPointer<QObject> creation_;
    // The edit on its way, as the creation is.
    QPointer<QObject> edit_;
    // Whether its post went out: before that, leaving ends the creation, nothing having been sent.
    bool creationPosted_ = false;
    void endCreation(bool created, const HttpErrorHandler *failure = nullptr);
    // Ends the creation of a screen the user left (or that is gone) as its answer says; false
    // while the screen still shows, which then carries on itself.
    static bool settledOutOfSight(CreateFields *screen, QObject *creation, const HttpErrorHandler *failure);
    // The form goes with its creation on its way, or with its files still going up before
    // it: what it holds waits with the write. Once ended unmade, what it holds waits only
    // when asked (the form went with the window, not by the user's leaving).
    void keepDraftWithCreation(bool evenEnded = false);
    // The last submission reached the site and was not taken, or its answer never came
    // whole: what the form holds is still the user's to send.
    bool unsentAfterAnswer_ = false;
    // A form of a request type whose creation went unmade after its form went opens with
    // what that form held.
    void takeKeptDraft();
    // What the request that opens next is shown with (its files could not be attached).
    QString noticeOnOpening_;
    // Builds the last form again from the answers it was built from.
    std::function<void()> freshForm_;
};
