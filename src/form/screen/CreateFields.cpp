#include "form/fields/choice/ChoiceFieldMakers.h"
#include "form/fields/datafeed/NFeedFieldMakers.h"
#include "form/fields/people/PeopleFieldMakers.h"
#include "form/fields/text/TextFieldMakers.h"
#include "form/screen/CreateFields.h"

#include "form/screen/CreationDraft.h"

#include "platform/core/PercentEncoding.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "site/ShellRoutes.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardDismiss.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "session/CommonErrors.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/GlobalVariables.h"
#include "ui/ReadMoreTextView.h"

#include <QApplication>
#include <QMetaObject>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

using platform::Json;

namespace {

// The lane of the form's loads: a pull or a new request type starts one anew.
constexpr const char *kCreateFieldsFormLane = "form";

QString createFieldsText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

// The registry may have gone with the session meanwhile; then so has the write. No failure:
// the request was made; else refused with the site's words, or no answer.
void finishCreationOf(QObject *write, const HttpErrorHandler *failure)
{
    if (!write)
        return;
    RequestWrites *writes = RequestWrites::session();
    if (writes && failure)
        writes->endWithError(write, *failure);
    else if (writes)
        writes->end(write, RequestWrites::Outcome::Done);
}

} // namespace

CreateFields::CreateFields(QObject *parent) : platform::ViewController(parent)
{
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
    common.entityInfo = entityInfo;
    commonCreateFunc = new CreateFunc(this);
    TextFieldMakers::install(*commonCreateFunc->viewMakers);
    ChoiceFieldMakers::install(*commonCreateFunc->viewMakers);
    PeopleFieldMakers::install(*commonCreateFunc->viewMakers);
    NFeedFieldMakers::install(*commonCreateFunc->viewMakers);
    errorsInCommon = new CommonErrors(this);
    atachementupload = UploadAttachment::make(this);
}

CreateFields::~CreateFields()
{
    // Gone with the window after the site refused it or did not answer, not left by the
    // user: what was typed waits for the next form, as a form left on its way leaves it.
    if (unsentAfterAnswer_ && !leaving_)
        keepDraftWithCreation(true);
    // Uploads of a screen that is gone have no request to go to; a creation already sent runs
    // on as the session's and the requests list hears how it ended.
    cancelPendingPosts();
    if (!creationPosted_)
        endCreation(false);
    // The list must not ask the engine's rows for widgets while both go.
    if (scrollView)
        commonCreateFunc->stackView->setTableView(nullptr);
}

QWidget *CreateFields::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("createFields"));
    view->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scrollView = new platform::TableView(view);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    scrollView->setAllowsSelection(false);
    scrollView->setEstimatedRowHeight(72);
    column->addWidget(scrollView, 1);

    header_ = new QWidget(view);
    header_->setObjectName(QStringLiteral("createDescriptionHeader"));
    auto *headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    createDescription = new ReadMoreTextView(header_);
    createDescription->setObjectName(QStringLiteral("createDescription"));
    headerColumn->addWidget(createDescription);
    scrollView->setTableHeaderView(header_);
    commonCreateFunc->stackView->setTableView(scrollView);
    return view;
}

void CreateFields::viewDidLoad()
{
    QWidget *root = view();
    activityIndicatorView = new platform::ActivityIndicator(root);
    activityIndicatorView->setObjectName(QStringLiteral("activityIndicatorView"));
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    setupCreateButton();
    platform::hideKeyboardWhenTappedAround(root);
    refreshController = new platform::RefreshControl(scrollView);
    refreshController->setObjectName(QStringLiteral("refreshController"));
    connect(refreshController, &platform::RefreshControl::valueChanged, this, &CreateFields::pulledRefreshControl);
    setupDescription();
    loadForm(true);
}

void CreateFields::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    if (platform::TabBarController *tabs = tabBarController()) {
        const QList<platform::ViewController *> screens = tabs->viewControllers();
        if (!screens.isEmpty())
            screens.first()->tabBarItem()->setTitle(createFieldsText("create"));
    }
    if (createButton)
        createButton->setEnabled(!submitting_);
}

void CreateFields::viewWillLayoutSubviews()
{
    // The spinner stays in the middle, above everything (ActivityIndicator centres itself).
    if (activityIndicatorView)
        activityIndicatorView->raise();
}

void CreateFields::setupCreateButton()
{
    createButton = new platform::BarButtonItem(isEdit ? createFieldsText("edit") : createFieldsText("create"),
                                               [this] { createDataWithSender(); }, this);
    createButton->setAccessibleName(createButton->title());
    navigationItem()->setRightBarButtonItem(createButton);
}

void CreateFields::setupDescription()
{
    createDescription->setTextContainerInset({});
    createDescription->setLineFragmentPadding(0);
    createDescription->setMaximumNumberOfLines(3);
    createDescription->setTextFont(platform::Fonts::named(QStringLiteral("Montserrat"), 14));
    createDescription->setTextColor(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    QTextCharFormat toggle;
    toggle.setForeground(platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    toggle.setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 14), QTextCharFormat::FontPropertiesAll);
    platform::AttributedString more(QStringLiteral("... "));
    more.append(createFieldsText("readMore"), toggle);
    createDescription->setAttributedReadMoreText(more);
    createDescription->setAttributedReadLessText(platform::AttributedString(u' ' + createFieldsText("readLess"), toggle));
    createDescription->setShouldTrim(true);
    createDescription->setNeedsUpdateTrim();
    createDescription->setOnSizeChange([this](ReadMoreTextView *) { relayoutHeader(); });
    // The cut is made for the width the text has; a new width cuts the whole text again.
    createDescription->installEventFilter(this);
    scrollView->setTableHeaderView(nullptr);
}

bool CreateFields::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == createDescription && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->oldSize().width() != resize->size().width()) {
            createDescription->setNeedsUpdateTrim();
            createDescription->setNeedsLayout();
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}

void CreateFields::relayoutHeader()
{
    if (!scrollView || !header_)
        return;
    // The list measures its header on every layout pass; setting it again asks for one. A
    // request type without a description shows no header at all.
    const bool described =
        !createDescription->originalAttributedText().value_or(platform::AttributedString()).string().isEmpty();
    scrollView->setTableHeaderView(nullptr);
    if (described)
        scrollView->setTableHeaderView(header_);
}

Json CreateFields::createFormModelsBody() const
{
    const bool cloud = Common::isCloudSite(entityInfo && entityInfo->url ? *entityInfo->url : QString());
    Json options = Json::object();
    options.set("portalId", Json(portalId));
    if (!cloud)
        options.set("portal", Json::object().set("id", Json(portalId)));
    options.set("reqCreate", Json::object().set("id", Json(requestTypeId)));
    Json fragments = Json::object();
    if (cloud) {
        fragments.set("portalId", Json(portalId));
        fragments.set("requestTypeId", Json(requestTypeId));
    }
    fragments.set("portalPage", Json("CREATE_REQUEST"));
    options.set("portalWebFragments", fragments);
    Json body = Json::object();
    body.set("models", cloud ? Json::fromStringList({QStringLiteral("user"), QStringLiteral("portal"), QStringLiteral("reqCreate"), QStringLiteral("portalWebFragments")})
                             : Json::fromStringList({QStringLiteral("portal"), QStringLiteral("reqCreate"), QStringLiteral("portalWebFragments")}));
    body.set("options", options);
    return body;
}

platform::LoadTickets::Ticket CreateFields::newestLoad() const
{
    const platform::LoadTickets *tickets = platform::LoadTickets::find(this);
    return tickets ? tickets->newest(QString::fromLatin1(kCreateFieldsFormLane)) : platform::LoadTickets::Ticket();
}

void CreateFields::loadForm(bool firstLoad)
{
    removeStatus();
    if (firstLoad && activityIndicatorView)
        activityIndicatorView->startAnimating();
    // Each load's answer is for the latest load only; an older one still in flight is dropped.
    const platform::LoadTickets::Ticket generation = platform::LoadTickets::of(this).take(QString::fromLatin1(kCreateFieldsFormLane));
    loading_ = true;
    startFormRequests(createFormModelsBody()).done(this, [this, generation, firstLoad](const Results &results) {
        // A later load took over; its own answers build the form.
        if (!current(generation))
            return;
        readFormResponses(results, firstLoad);
    });
}

CreateFields::ResultsPromise CreateFields::startFormRequests(const Json &models)
{
    return RestPromise::allSettled({
        modelApiFunc.postModels(this, std::nullopt, QStringLiteral("createFields"), models),
        requestApi.getCreateScreenFields(this, serviceDeskId, requestTypeId),
        requestApi.getInsightConfig(this, requestTypeId),
    });
}

void CreateFields::readFormResponses(const Results &results, bool firstLoad)
{
    FormSources sources;
    sources.firstLoad = firstLoad;
    std::optional<HttpErrorHandler> modelsFailure;
    Common::splitResolvedResults(results, [&](const Common::ResolvedPairs &pairs) {
        sources.models = pairs[0].json;
        modelsFailure = pairs[0].error;
        sources.fieldList = pairs[1].json;
        sources.insightConfiguration = pairs[2].json;
    });
    if (modelsFailure) {
        // The form there was stays, with what the user gave it, until a read succeeds:
        // Create over the failure's page sends it whole, files and all.
        endLoad(firstLoad);
        if (createButton)
            createButton->setEnabled(!submitting_);
        handleLoadFailure(*modelsFailure);
        return;
    }
    keepGivenItems();
    // No form yet: one a creation left behind is built from what its form held.
    if (commonCreateFunc->stackView->count() == 0)
        takeKeptDraft();
    commonCreateFunc->stackView->clear();
    readModels(sources.models);
    emit formDefinitionLoaded(sources.models, firstLoad);
    const Json fields = sources.models["reqCreate"]["fields"];
    if (!fields.isArray() || fields.size() == 0) {
        endLoad(firstLoad);
        showStatus(QStringLiteral("noFormFields"), QStringLiteral("notFound"));
        return;
    }
    sources.formFields = fields;
    if (Common::isCloudSite(entityInfo && entityInfo->url ? *entityInfo->url : QString()))
        cloudRoad(sources);
    else
        serverRoad(sources);
}

void CreateFields::readModels(const Json &models)
{
    if (const std::optional<QString> xsrf = models["xsrfToken"].string())
        token = *xsrf;
    const Json reqCreate = models["reqCreate"];
    if (const Json project = reqCreate["projectId"]; project.isInteger())
        projectId = QString::number(project.intValue());
    const Json form = reqCreate["form"];
    if (form.isObject() && form.size() > 0) {
        const QString html = form["descriptionHtml"].stringValue();
        createDescription->setAttributedText(GlobalVariables::htmlToAttributedString(html));
        createDescription->setShouldTrim(true);
        createDescription->setNeedsUpdateTrim();
        relayoutHeader();
        createDescription->setNeedsUpdateTrim();
        createDescription->layoutIfNeeded();
        relayoutHeader();
    }
    commonCreateFunc->requestTypeId = requestTypeId;
    commonCreateFunc->isEdit = isEdit;
}

QString CreateFields::dataFeedQuery(const Json &fieldList, const Json &formFields)
{
    QList<Json> taken;
    const Json restFields = fieldList["requestTypeFields"];
    if (restFields.isArray() && restFields.size() > 0) {
        for (const Json &entry : restFields.elements()) {
            const Json schema = entry["jiraSchema"];
            if (schema.isObject() && schema.size() > 0
                && schema["custom"].stringValue().contains(QLatin1StringView("com.valiantys.jira.plugins.SQLFeed")))
                taken.append(entry);
        }
    } else if (formFields.isArray()) {
        static const QStringList kinds = {QStringLiteral("text"), QStringLiteral("date"), QStringLiteral("datetime"),
                                          QStringLiteral("multiuserpicker")};
        for (const Json &entry : formFields.elements())
            if (const std::optional<QString> kind = entry["fieldType"].string(); kind && kinds.contains(*kind))
                taken.append(entry);
    }
    QString query;
    for (const Json &entry : taken) {
        // An entry without a text id names no field the add-on could configure.
        const std::optional<QString> id = entry["fieldId"].string();
        if (!id || id->isEmpty())
            continue;
        query += QStringLiteral("fieldId=") + QString::fromLatin1(platform::PercentEncoding::component(*id))
                 + u'&';
    }
    return query;
}

void CreateFields::serverRoad(const FormSources &sources)
{
    const QString query = dataFeedQuery(sources.fieldList, sources.formFields);
    if (query.isEmpty()) {
        buildForm(sources);
        return;
    }
    const platform::LoadTickets::Ticket generation = newestLoad();
    getDataFeedInputConfiguration(query)
        .done(this,
              [this, generation, sources](const Json &configuration) {
                  if (!current(generation))
                      return;
                  buildServerDataFeedForm(configuration, sources);
                  endLoad(sources.firstLoad);
              })
        .catchError(this, [this, generation, sources](const HttpErrorHandler &) {
            if (!current(generation))
                return;
            buildForm(sources);
            endLoad(sources.firstLoad);
        });
}

std::optional<QString> CreateFields::cutValue(const QString &html, const QString &marker)
{
    const qsizetype at = html.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + marker.size();
    const qsizetype quote = html.indexOf(u'"', from);
    if (quote < 0)
        return std::nullopt;
    return html.mid(from, quote - from);
}

void CreateFields::cloudRoad(const FormSources &sources)
{
    static const QString kDataFeedPanel = QStringLiteral(
        "com.atlassian.plugins.atlassian-connect-plugin:com.valiantys.jira.plugins.SQLFeed__connect-request-creation-panel");
    static const QString kExtenderPanel = QStringLiteral(
        "com.atlassian.plugins.atlassian-connect-plugin:com.intenso.jira.plugins.zav-izizavur__customer-portal-property-panel");
    const Json panels = sources.models["portalWebFragments"]["pagePanels"]["propertyPanels"];
    if (!panels.isArray() || panels.size() == 0) {
        buildForm(sources);
        return;
    }
    std::optional<Json> dataFeedPanel;
    std::optional<Json> extenderPanel;
    for (const Json &panel : panels.elements()) {
        // A panel whose key is no text is no panel of either add-on.
        const QString key = panel["key"].string().value_or(QString());
        if (!dataFeedPanel && key.contains(kDataFeedPanel))
            dataFeedPanel = panel;
        if (!extenderPanel && key.contains(kExtenderPanel))
            extenderPanel = panel;
    }
    const std::optional<QString> extenderToken =
        extenderPanel ? cutValue((*extenderPanel)["html"].stringValue(), QStringLiteral("\"contextJwt\": \""))
                      : std::nullopt;
    const QString locale = sources.models["user"]["language"]["key"].string().value_or(QString());
    const std::optional<QString> pageAddress =
        dataFeedPanel ? cutValue((*dataFeedPanel)["html"].stringValue(), QStringLiteral("\"url\":\"")) : std::nullopt;
    if (pageAddress) {
        const platform::LoadTickets::Ticket generation = newestLoad();
        readDataFeedPageMeta(*pageAddress)
            .done(this,
                  [this, generation, extenderToken, locale, sources](const Json &pageMeta) {
                      if (current(generation))
                          fetchCloudAddonData(pageMeta, extenderToken, locale, sources);
                  })
            .catchError(this, [this, generation, extenderToken, locale, sources](const HttpErrorHandler &) {
                if (current(generation))
                    fetchExtenderData(extenderToken, locale, sources);
            });
        return;
    }
    // A data-feed panel without a page address goes on as if only the extender were there.
    if (extenderPanel) {
        fetchExtenderData(extenderToken.value_or(QString()), locale, sources);
        return;
    }
    buildForm(sources);
}

RestPromise CreateFields::readDataFeedPageMeta(const QString &url)
{
    return httpAPIs.readPageMetaValues(this, url, "GET", {}, {QStringLiteral("jwtToken")});
}

void CreateFields::buildServerDataFeedForm(const Json &configuration, const FormSources &sources)
{
    assembleForm(
        sources, configuration,
        [this, configuration] {
            commonCreateFunc->applyNFeedCloudDependencies(configuration, portalId, projectId, requestTypeId, this);
        },
        false);
}

RestPromise CreateFields::getDataFeedInputConfiguration(const QString &query)
{
    return requestApi.getNFeedConfiguration(this, query);
}

void CreateFields::fetchCloudAddonData(const Json &pageMeta, const std::optional<QString> &extenderToken,
                                       const QString &locale, const FormSources &sources)
{
    joinAddonAnswers(pageMeta["jwtToken"].string(), extenderToken, locale, sources);
}

void CreateFields::fetchExtenderData(const std::optional<QString> &extenderToken, const QString &locale,
                                     const FormSources &sources)
{
    joinAddonAnswers(std::nullopt, extenderToken, locale, sources);
}

void CreateFields::joinAddonAnswers(const std::optional<QString> &dataFeedToken,
                                    const std::optional<QString> &extenderToken, const QString &locale,
                                    const FormSources &sources)
{
    const platform::LoadTickets::Ticket generation = newestLoad();
    startAddonRequests(dataFeedToken, extenderToken, locale)
        .done(this, [this, generation, dataFeedToken, extenderToken, sources](const Results &results) {
            // A later load took over; its own answers build the form.
            if (!current(generation))
                return;
            buildCloudAddonForm(results, dataFeedToken, extenderToken, sources);
        });
}

CreateFields::ResultsPromise CreateFields::startAddonRequests(const std::optional<QString> &dataFeedToken,
                                                              const std::optional<QString> &extenderToken,
                                                              const QString &locale)
{
    const RestPromise unsent = RestPromise::resolved(Json::array());
    QList<RestPromise> answers;
    answers.append(dataFeedToken ? addonApi.getItemsConfiguration(this, projectId, requestTypeId, *dataFeedToken)
                                 : unsent);
    if (extenderToken) {
        answers.append(addonApi.getDynamicForms(this, projectId, requestTypeId, *extenderToken));
        answers.append(addonApi.getRequestCreatemeta(this, serviceDeskId, requestTypeId, projectId, *extenderToken));
        answers.append(addonApi.getTranslations(this, portalId, requestTypeId, locale, projectId, *extenderToken));
    } else {
        answers.append({unsent, unsent, unsent});
    }
    return RestPromise::allSettled(answers);
}

RestPromise CreateFields::getBundledFields(const QString &bundleId, const QString &token)
{
    return addonApi.getBundledFields(this, bundleId, projectId, token);
}

std::optional<QString> CreateFields::bundleIdOf(const Json &fieldId)
{
    const std::optional<QString> id = fieldId.string();
    if (!id || !id->contains(QLatin1StringView("bundledField")))
        return std::nullopt;
    const QStringList parts = id->split(u'_', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.last();
}

void CreateFields::buildCloudAddonForm(const Results &results, const std::optional<QString> &dataFeedToken,
                                       const std::optional<QString> &extenderToken, const FormSources &sources)
{
    Json items;
    Json dynamicForms;
    Json createmeta;
    Json translations;
    Common::splitResolvedResults(results, [&](const Common::ResolvedPairs &pairs) {
        items = pairs[0].json;
        dynamicForms = pairs[1].json;
        createmeta = pairs[2].json;
        translations = pairs[3].json;
    });
    // A failed call left an empty array; an answer that is no object holds nothing either
    // add-on could add to the form.
    const bool hasItems = items.isObject();
    const bool hasDynamicForms = dynamicForms.isObject();
    if (!hasItems && !hasDynamicForms) {
        buildForm(sources);
        return;
    }
    if (hasItems) {
        const Json authorization(QStringLiteral("JWT ") + dataFeedToken.value_or(QString()));
        items.set("jwtToken", authorization);
        // Each item's field asks the service for its options with the same header.
        const Json list = items["items"];
        if (list.isArray()) {
            Json withToken = Json::array();
            for (Json item : list.elements()) {
                if (item.isObject() && !item["jwtToken"].isString())
                    item.set("jwtToken", authorization);
                withToken.append(item);
            }
            items.set("items", withToken);
        }
    }
    const Json formFields = dynamicForms["fields"];
    if (!hasDynamicForms || !formFields.isArray() || formFields.size() == 0) {
        const std::optional<Json> configuration = hasItems ? std::optional<Json>(items) : std::nullopt;
        assembleForm(
            sources, configuration,
            [this, configuration, dynamicForms, sources] {
                commonCreateFunc->applyNFeedCloudDependencies(configuration, portalId, projectId, requestTypeId,
                                                              this);
                commonCreateFunc->buildFieldsFromCreatemeta(this, dynamicForms, sources.formFields, projectId,
                                                            portalId, requestTypeId);
            },
            true);
        return;
    }

    const QString token = extenderToken.value_or(QString());
    dynamicForms.set("jwtToken", Json(QStringLiteral("JWT ") + token));
    dynamicForms.set("fieldsCreatemeta", createmeta["fieldsCreatemeta"]["fields"]);
    dynamicForms.set("translation", translations);

    // Every bundle is asked for at once; the extender form is built once, after the last
    // answer (or failure). The count starts at one for the loop itself, so an answer that
    // settles at once cannot finish the join before every request has started.
    struct Join {
        Json dynamicForms;
        Json configuration;
        int pending = 1;
    };
    auto join = std::make_shared<Join>();
    join->dynamicForms = dynamicForms;
    join->configuration = hasItems ? items : Json::array();
    const platform::LoadTickets::Ticket generation = newestLoad();
    const auto settle = [this, join, generation, sources] {
        if (--join->pending > 0 || !current(generation))
            return;
        buildExtenderForm(join->configuration, join->dynamicForms, sources);
    };
    const QList<Json> entries = formFields.elements();
    for (int i = 0; i < entries.size(); ++i) {
        const std::optional<QString> bundleId = bundleIdOf(entries.at(i)["fieldId"]);
        if (!bundleId)
            continue;
        ++join->pending;
        getBundledFields(*bundleId, token)
            .done(this,
                  [join, i, settle](const Json &answer) {
                      // Only this bundle's own entry changes; the others may still be in flight.
                      QList<Json> fields = join->dynamicForms["fields"].elements();
                      if (i < fields.size())
                          fields[i].set("bundledFields", answer);
                      Json list = Json::array();
                      for (const Json &field : fields)
                          list.append(field);
                      join->dynamicForms.set("fields", list);
                      settle();
                  })
            // A bundle that could not be fetched is left without rows; the form still comes.
            .catchError(this, [settle](const HttpErrorHandler &) { settle(); });
    }
    settle();
}

void CreateFields::buildExtenderForm(const Json &configuration, const Json &dynamicForms, const FormSources &sources)
{
    assembleForm(
        sources, configuration,
        [this, configuration, dynamicForms, sources] {
            commonCreateFunc->applyNFeedCloudDependencies(configuration, portalId, projectId, requestTypeId, this);
            commonCreateFunc->buildFieldsFromCreatemeta(this, dynamicForms, sources.formFields, projectId, portalId,
                                                        requestTypeId);
        },
        true);
}

void CreateFields::buildForm(const FormSources &sources) { assembleForm(sources, std::nullopt, {}, true); }

void CreateFields::assembleForm(const FormSources &sources, const std::optional<Json> &configuration,
                                const std::function<void()> &afterWalk, bool stopsLoading)
{
    CreateFunc &engine = *commonCreateFunc;
    engine.paramArray = Json::object();
    engine.dictionary = Json::object();
    engine.paramArrayWithWebApi = Json::object();
    engine.paramArrayWithWebApi.set("atl_token", Json(token));
    engine.paramArrayWithWebApi.set("projectId", Json(projectId));
    engine.paramArrayWithWebApi.set("pid", Json(projectId));
    // The add-ons' values start again with the form, as the portal bodies do: the rebuilt
    // records report what they show (a kept value refills its field), so a value whose field
    // is gone, or came back empty, is not sent from an earlier build.
    engine.dynamicFieldCloudParamArray.clear();
    engine.bundleFieldCondition = Json::object();
    engine.nFeedParameters.clear();
    if (isEdit) {
        engine.paramArray.set("issueKey", Json(issueKey));
        engine.paramArray.set("comment", Json(true));
        engine.paramArray.set("user", Json(reporterKey));
    } else {
        // The portal's id, which is what the REST interface takes as the service desk.
        engine.paramArray.set("serviceDeskId", Json(portalId));
        engine.paramArray.set("requestTypeId", Json(requestTypeId));
    }
    engine.requestTypeId = requestTypeId;
    engine.isEdit = isEdit;
    engine.attachmentView.reset();

    engine.readExtenderPanels(sources.models);

    if (isEdit) {
        // The request's own layout arrives with the edit configuration; the indicator does
        // not wait for it.
        const platform::LoadTickets::Ticket generation = newestLoad();
        QPointer<CreateFields> self(this);
        const auto laidOut = [self, generation](const CreateFunc::EditFormOutcome &outcome) {
            if (!self || !generation.isCurrent())
                return;
            self->attachmentView = self->commonCreateFunc->attachmentView;
            switch (outcome.layout) {
            case CreateFunc::EditLayout::LaidOut:
                emit self->formBuilt();
                return;
            case CreateFunc::EditLayout::NothingToEdit:
                // The create form in its place would send its defaults over the request.
                self->showStatus(QStringLiteral("noFormFields"), QStringLiteral("notFound"));
                return;
            case CreateFunc::EditLayout::Failed:
                // Without the request's layout no field can be edited; the user may try again.
                self->showStatus(QStringLiteral("unableToConnect"), QStringLiteral("noInternet"));
                return;
            }
        };
        common.getRequestEditConfig(this, projectId, requestTypeId)
            .done(this,
                  [this, generation, sources, laidOut](const Json &editConfiguration) {
                      if (!generation.isCurrent())
                          return;
                      commonCreateFunc->buildFieldViews(editConfiguration, issueKey, reporterKey, this,
                                                        sources.formFields, portalId, projectId, requestTypeId,
                                                        laidOut);
                  })
            .catchError(this, [laidOut](const HttpErrorHandler &failure) {
                laidOut({CreateFunc::EditLayout::Failed, failure});
            });
        if (afterWalk)
            afterWalk();
        if (stopsLoading)
            endLoad(sources.firstLoad);
        return;
    }
    // A form the user sent is built again from the same answers (showFreshForm).
    freshForm_ = [this, sources, configuration, afterWalk] { assembleForm(sources, configuration, afterWalk, false); };
    // Records are gathered and handed to the list at once; skipped entries keep their
    // place in the field index.
    engine.buildRequestTypeFieldViews(this, sources.formFields, configuration, sources.fieldList, sources.models,
                                      sources.insightConfiguration, portalId, projectId, requestTypeId);
    if (afterWalk)
        afterWalk();
    attachmentView = engine.attachmentView;
    if (stopsLoading)
        endLoad(sources.firstLoad);
    emit formBuilt();
}

void CreateFields::keepGivenItems()
{
    CreateFunc &engine = *commonCreateFunc;
    if (engine.stackView->count() == 0)
        return;
    const QHash<QString, QList<Json>> rows = engine.bundleRowsNow();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        engine.keptBundleRows.insert(it.key(), it.value());
    engine.keepUnsentChoices();
    // The field lives as long as the screen: the rebuilt form takes the same one, with its
    // files, their uploads and ids, a failed upload's retry and the uploader listening to
    // it. A form without one leaves it for the next form that has one.
    if (!isEdit && attachmentView)
        engine.reusedAttachmentView = attachmentView;
}

void CreateFields::endLoad(bool firstLoad)
{
    loading_ = false;
    stopLoadingIndicator(firstLoad);
    // A pull that a load in flight ignored leaves the control turning too.
    if (refreshController && refreshController->isRefreshing())
        refreshController->endRefreshing();
    // After the turn that ends the build, once the rebuilt records hold what was given back.
    if (std::exchange(submitWhenLoaded_, false))
        QMetaObject::invokeMethod(this, &CreateFields::startSubmission, Qt::QueuedConnection);
}

void CreateFields::stopLoadingIndicator(bool firstLoad)
{
    if (firstLoad) {
        if (activityIndicatorView)
            activityIndicatorView->stopAnimating();
    } else if (refreshController) {
        refreshController->endRefreshing();
    }
}

void CreateFields::handleLoadFailure(const HttpErrorHandler &failure)
{
    errorsInCommon->handleScreenFailure(
        this, failure, activityIndicatorView,
        [this](const CommonErrors::ScreenPage &page) {
            if (activityIndicatorView)
                activityIndicatorView->stopAnimating();
            showStatusText(page.text, page.imageName);
        },
        [this] {
            if (activityIndicatorView)
                activityIndicatorView->stopAnimating();
            loadForm(true);
        });
}

void CreateFields::showStatus(const QString &messageKey, const QString &imageName)
{
    showStatusText(Bundle::localized(messageKey), imageName);
}

void CreateFields::showStatusText(const QString &description, const QString &imageName)
{
    platform::StatusOverlay::Status status;
    status.description = description;
    status.actionTitle = createFieldsText("refresh");
    status.image = platform::Images::findPixmap(imageName, QSize(120, 120));
    status.action = [this] {
        loadForm(true);
        removeStatus();
    };
    platform::StatusOverlay::show(scrollView, status, this);
    emit statusShown(status.description);
}

void CreateFields::removeStatus()
{
    if (scrollView)
        platform::StatusOverlay::remove(scrollView);
}

QString CreateFields::statusMessage() const
{
    platform::StatusOverlay *overlay = scrollView ? platform::StatusOverlay::current(scrollView) : nullptr;
    return overlay && overlay->isVisible() ? overlay->status().description : QString();
}

void CreateFields::pulledRefreshControl()
{
    // A pull while the form loads or is being sent would rebuild it under the user's hands.
    if (loading_ || submitting_) {
        if (refreshController && !loading_)
            refreshController->endRefreshing();
        return;
    }
    loadForm(false);
}

// ---- Submitting ----

std::optional<QString> CreateFields::createdKey(const Json &answer)
{
    if (const std::optional<QString> key = answer["issueKey"].string(); key && !key->isEmpty())
        return key;
    if (const std::optional<QString> key = answer["key"].string(); key && !key->isEmpty())
        return key;
    return std::nullopt;
}

std::optional<QString> CreateFields::createdRequestOfPage(const HttpErrorHandler &error)
{
    const std::optional<platform::HttpFailure> failure = error.httpFailure();
    using Kind = platform::HttpFailure::Kind;
    if (!failure || (failure->kind != Kind::Status && failure->kind != Kind::ContentType) || !error.statusCode
        || *error.statusCode < 200 || *error.statusCode >= 300)
        return std::nullopt;
    // The portal answers a form it took by sending the browser on to the new request's page;
    // followed, that page is the answer, and its address names the request.
    static const QRegularExpression requestPage(
        QStringLiteral("/servicedesk/customer/portal/[^/]+/([A-Za-z][A-Za-z0-9_]*-[0-9]+)/?$"));
    const QRegularExpressionMatch match = requestPage.match(failure->response.url.path());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool CreateFields::webFormRefused(const HttpErrorHandler &error)
{
    using Kind = platform::HttpFailure::Kind;
    const std::optional<platform::HttpFailure> failure = error.httpFailure();
    // Only an answer judged on its status or its body arrived whole; a body cut off, stalled,
    // too long or cancelled says nothing about what the site did with the form.
    if (!failure || !error.statusCode || (failure->kind != Kind::Status && failure->kind != Kind::ContentType))
        return false;
    const int status = *error.statusCode;
    if (status >= 400 && status < 500)
        return true;
    // The portal shows a page instead of the new request when it does not take the form. An
    // empty answer, or a gateway's or the server's fault, leaves the outcome open.
    if (status >= 200 && status < 300 && error.json && !error.json->trimmed().isEmpty()) {
        bool json = false;
        error.bodyJson(&json);
        return !json;
    }
    return false;
}

void CreateFields::createDataWithSender()
{
    // The field typed in ends its editing; the keys stay with the form (Escape still takes it
    // back while it sends).
    if (QWidget *focused = QApplication::focusWidget()) {
        if (isViewLoaded() && view()->isAncestorOf(focused))
            view()->setFocus(Qt::OtherFocusReason);
        else
            focused->clearFocus();
    }
    startSubmission();
}

void CreateFields::startSubmission()
{
    // One submission at a time, whoever asks: the button, Enter, a retry, a re-login.
    if (submitting_)
        return;
    // A load on its way would replace the records while their files go up and their values
    // are collected: the submission waits for the form it brings.
    if (loading_) {
        submitWhenLoaded_ = true;
        if (activityIndicatorView)
            activityIndicatorView->startAnimating();
        return;
    }
    submitting_ = true;
    leaving_ = false;
    unsentAfterAnswer_ = false;
    if (!isEdit && !creation_)
        if (RequestWrites *writes = RequestWrites::session())
            creation_ = writes->begin(QString(), RequestWrites::Kind::Creation);
    if (createButton)
        createButton->setEnabled(false);
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    atachementupload->detailScreenStackView = commonCreateFunc->stackView;
    atachementupload->attachmentType = attachmentView;
    // A hidden attachment field sends nothing: its files are not uploaded either.
    if (attachmentView && !attachmentView->isHidden() && atachementupload->itemCount() > 0) {
        atachementupload->portalId = portalId;
        atachementupload->currentViewController = this;
        atachementupload->activityIndicatorView = activityIndicatorView;
        QPointer<CreateFields> self(this);
        atachementupload->retryUploadAttachments(0, [self](bool success) {
            if (self)
                self->attachmentsUploaded(success);
        });
        return;
    }
    validateAndSubmit();
}

void CreateFields::attachmentsUploaded(bool success)
{
    if (success) {
        validateAndSubmit();
        return;
    }
    // The field shows which upload failed and offers to retry; nothing was sent.
    endSubmission();
}

void CreateFields::validateAndSubmit()
{
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    commonCreateFunc->attachmentView = attachmentView;
    const std::optional<CreateFunc::Bodies> bodies = commonCreateFunc->validateAndCollectValues(isEdit);
    if (!bodies) {
        endSubmission();
        auto *alert = new platform::AlertController(createFieldsText("enterRequiredFields"), QString(),
                                                    platform::AlertController::Style::Alert);
        alert->addAction(createFieldsText("ok"), platform::AlertAction::Style::Default);
        present(alert, true);
        return;
    }
    submit(bodies->rest, bodies->webForm);
}

void CreateFields::submit(const Json &restBody, const Json &webFormBody)
{
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    if (isEdit) {
        // The edit is the session's: leaving the screen no longer cuts it, and the request's
        // screens hear how it ended by its key; this screen says it while it is there.
        RequestWrites *writes = RequestWrites::session();
        const QPointer<RequestWrite> edit = writes ? writes->begin(issueKey, RequestWrites::Kind::Edit, this) : nullptr;
        edit_ = edit.data();
        QObject *context = edit ? static_cast<QObject *>(edit.data()) : this;
        QPointer<CreateFields> self(this);
        const auto settle = [self, edit](const HttpErrorHandler *error) {
            RequestWrites *writes = RequestWrites::session();
            // Behind another tab the form tells nobody: the request's screen that shows, or
            // the app's banner, says it then.
            if (edit && self && self->isViewLoaded() && self->view()->isVisible())
                edit->markSaid();
            if (writes && edit && error)
                writes->endWithError(edit, *error);
            else if (writes && edit)
                writes->end(edit, RequestWrites::Outcome::Done);
        };
        const CreateFieldsApi api = requestApi;
        api.editIssueThroughRest(context, restBody)
            .done(context,
                  [self, settle](const Json &) {
                      settle(nullptr);
                      if (!self)
                          return;
                      self->endSubmission();
                      emit self->editSaved();
                      if (platform::NavigationController *navigation = self->navigationController())
                          navigation->popViewController(true);
                  })
            .catchError(context, [self, settle](const HttpErrorHandler &error) {
                settle(&error);
                if (self)
                    self->submissionFailed(error);
            });
        return;
    }
    // Sent, the creation is the session's: leaving the screen no longer cuts it, and a screen
    // gone by its answer leaves the list to show the new request.
    QObject *context = creation_ ? creation_.data() : static_cast<QObject *>(this);
    creationPosted_ = true;
    QPointer<CreateFields> self(this);
    const CreateFieldsApi api = requestApi;
    const auto madeThroughWeb = [self, context](const Json &answer) {
        if (settledOutOfSight(self, context, nullptr))
            return;
        self->endCreation(true);
        if (self->activityIndicatorView)
            self->activityIndicatorView->stopAnimating();
        // The web form carried the uploaded files' ids.
        self->atachementupload->filesWentWithRequest = true;
        self->openCreatedRequest(answer);
    };
    api.createIssueThroughWeb(context, portalId, requestTypeId, webFormBody)
        .done(context, madeThroughWeb)
        .catchError(context, [self, context, api, restBody, madeThroughWeb](const HttpErrorHandler &error) {
            // Sent on to the new request's page: made, and a REST post would make it twice.
            if (const std::optional<QString> key = createdRequestOfPage(error)) {
                madeThroughWeb(Json::object().set("issueKey", Json(*key)));
                return;
            }
            // Only a whole answer that refuses the form lets the REST post follow. Anything else
            // may have created the request: a second post would raise it twice. The user keeps
            // the form and can look at the requests first.
            if (!webFormRefused(error)) {
                if (settledOutOfSight(self, context, &error))
                    return;
                self->endCreation(false, &error);
                self->endSubmission();
                self->unsentAfterAnswer_ = true;
                CommonErrors::presentAlert(self, createFieldsText("unableToConnect"), createFieldsText("createOutcomeUnknown"));
                return;
            }
            if (self && self->activityIndicatorView)
                self->activityIndicatorView->startAnimating();
            api.createIssueThroughRest(context, restBody)
                .done(context,
                      [self, context](const Json &answer) {
                          if (settledOutOfSight(self, context, nullptr))
                              return;
                          self->endCreation(true);
                          self->afterRestCreate(answer);
                      })
                .catchError(context, [self, context](const HttpErrorHandler &failure) {
                    if (settledOutOfSight(self, context, &failure))
                        return;
                    self->endCreation(false, &failure);
                    self->submissionFailed(failure);
                });
        });
}

void CreateFields::afterRestCreate(const Json &answer)
{
    atachementupload->detailScreenStackView = commonCreateFunc->stackView;
    atachementupload->attachmentType = attachmentView;
    const bool restBodyCarriedFiles = common.isCloudOrNewerThan400();
    const bool attachLater = !restBodyCarriedFiles && attachmentView && !attachmentView->isHidden()
                             && atachementupload->itemCount() > 0;
    if (!attachLater) {
        // The creation took the uploaded files with it: the next request must not name them
        // again.
        if (restBodyCarriedFiles)
            atachementupload->filesWentWithRequest = true;
        openCreatedRequest(answer);
        return;
    }
    const std::optional<QString> key = createdKey(answer);
    if (!key) {
        // Created, but without its key the files have no request to go to.
        openCreatedRequest(answer);
        return;
    }
    atachementupload->portalId = portalId;
    atachementupload->issueId = *key;
    atachementupload->currentViewController = this;
    atachementupload->activityIndicatorView = activityIndicatorView;
    QPointer<CreateFields> self(this);
    atachementupload->uploadAttachments(0, [self, answer](bool attached) {
        if (!self)
            return;
        // Said over the new request once it shows: an alert over this screen first would
        // keep the request from opening.
        if (!attached)
            self->noticeOnOpening_ = createFieldsText("requestCreatedWithoutAttachments");
        self->openCreatedRequest(answer);
    });
}

void CreateFields::openCreatedRequest(const Json &answer)
{
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    const std::optional<QString> key = createdKey(answer);
    if (!key) {
        // The site created the request but did not say which: opening the previous one
        // would show the wrong request.
        endSubmission();
        atachementupload->currentViewController = this;
        atachementupload->detailScreenStackView = commonCreateFunc->stackView;
        atachementupload->resetFormFields();
        showFreshForm();
        const bool filesLeft = !common.isCloudOrNewerThan400() && attachmentView && !attachmentView->isHidden()
                               && atachementupload->itemCount() > 0;
        CommonErrors::presentAlert(this, createFieldsText(filesLeft ? "requestCreatedWithoutAttachments" : "requestCreated"));
        emit requestCreated(QString());
        return;
    }
    issueId = *key;
    platform::ViewController *screen = makeDetailsScreen();
    endSubmission();
    emit requestCreated(issueId);
    if (!screen)
        return;
    platform::SplitViewController *split = splitViewController();
    // A form with no column beside it (the home tab of a tablet) opens the request over
    // itself, as a phone does.
    if (platform::Device::isPhone() || !split) {
        QPointer<platform::ViewController> shown(screen);
        // The form owns the screen until it presents it: a form that goes before the
        // presentation's turn takes the screen with it.
        const auto owned = std::make_shared<QMetaObject::Connection>(
            connect(this, &QObject::destroyed, screen, &QObject::deleteLater));
        QMetaObject::invokeMethod(
            this,
            [this, shown, owned] {
                disconnect(*owned);
                if (shown)
                    presentSliding(shown);
            },
            Qt::QueuedConnection);
    } else {
        split->showDetailViewController(screen);
        if (!noticeOnOpening_.isEmpty())
            CommonErrors::presentAlert(this, std::exchange(noticeOnOpening_, QString()));
    }
}

platform::ViewController *CreateFields::makeDetailsScreen()
{
    platform::ViewController *screen = ShellRoutes::detailsScreen(issueId, QString(), portalId);
    if (createButton)
        createButton->setEnabled(true);
    atachementupload->currentViewController = this;
    atachementupload->detailScreenStackView = commonCreateFunc->stackView;
    atachementupload->resetFormFields();
    showFreshForm();
    return screen;
}

void CreateFields::showFreshForm()
{
    if (isEdit || !freshForm_)
        return;
    CreateFunc &engine = *commonCreateFunc;
    // What the user gave went with the request. The records are made anew from the form's
    // answers, so they show the form's own defaults (the reporter, no share choice) and look
    // as when the request type opened; the attachment field stays, with the files no
    // request took.
    engine.valuesAssignedByUser = Json::object();
    engine.forgetEmptiedFields();
    if (attachmentView)
        engine.reusedAttachmentView = attachmentView;
    engine.stackView->clear();
    const std::function<void()> build = freshForm_;
    build();
}

void CreateFields::presentSliding(platform::ViewController *screen)
{
    animator = screen;
    const QString notice = std::exchange(noticeOnOpening_, QString());
    QPointer<platform::ViewController> shown(screen);
    present(screen, platform::ViewController::ModalPresentationStyle::SlideIn, true, [shown, notice] {
        if (shown && !notice.isEmpty())
            CommonErrors::presentAlert(shown, notice);
    });
}

void CreateFields::submissionFailed(const HttpErrorHandler &error)
{
    endSubmission();
    unsentAfterAnswer_ = true;
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    // An edit whose answer never came whole may have been saved: the user looks at the request
    // before saving again, as after any write left without an answer.
    if (isEdit && RequestWrites::outcomeOf(error) == RequestWrites::Outcome::NoAnswer) {
        CommonErrors::presentAlert(this, createFieldsText("writeNoAnswer"), createFieldsText("writeNoAnswerLook"));
        return;
    }
    QPointer<CreateFields> self(this);
    errorsInCommon->handleError(this, true, nullptr, error, activityIndicatorView, [self](bool) {
        // Signed in again: the whole submission once more, unless one already runs.
        if (self)
            self->startSubmission();
    });
}

void CreateFields::retryUploadingAttachment() { startSubmission(); }

bool CreateFields::settledOutOfSight(CreateFields *screen, QObject *creation, const HttpErrorHandler *failure)
{
    if (screen && !screen->leaving_)
        return false;
    // The user left the form: the list shows a new request; nothing opens over another screen.
    // Not made, or not known to be, the form's draft waits with the write to be opened again.
    finishCreationOf(creation, failure);
    if (screen) {
        screen->creation_ = nullptr;
        screen->endSubmission();
    }
    return true;
}

void CreateFields::endCreation(bool created, const HttpErrorHandler *failure)
{
    // Ended by its own form: the form says how (it opens the request, or shows what stopped
    // it), or nothing went to the site for a banner to speak of. A request made behind
    // another tab opens where nobody sees it: the app's banner says it then.
    if (auto *write = qobject_cast<RequestWrite *>(creation_.data()); write && (!created || (isViewLoaded() && view()->isVisible())))
        write->markSaid();
    // A failure says how it went (refused in the site's words, or no answer): what says it
    // again over a rebuilt window says the same.
    if (RequestWrites *writes = creation_ ? RequestWrites::session() : nullptr; writes && failure)
        writes->endWithError(creation_, *failure);
    else if (writes)
        writes->end(creation_, created);
    creation_ = nullptr;
    creationPosted_ = false;
}

void CreateFields::endSubmission()
{
    // Whatever ended the submission before a creation answer, no request was made by it.
    endCreation(false);
    submitting_ = false;
    ownPosts_.clear();
    if (createButton)
        createButton->setEnabled(true);
    if (activityIndicatorView && !loading_)
        activityIndicatorView->stopAnimating();
    emit submissionEnded();
}

void CreateFields::keepDraftWithCreation(bool evenEnded)
{
    auto *running = qobject_cast<RequestWrite *>((isEdit ? edit_ : creation_).data());
    RequestWrites *writes = RequestWrites::session();
    if (running && (running->hasEnded() || running->draft()))
        running = nullptr;
    if ((!running && !evenEnded) || !writes)
        return;
    RequestWrite *write = running;
    // What a reload would take back is what the draft holds.
    keepGivenItems();
    CreateFunc &engine = *commonCreateFunc;
    auto *draft = new CreationDraft(write);
    draft->portalId = portalId;
    draft->serviceDeskId = serviceDeskId;
    draft->requestTypeId = requestTypeId;
    draft->title = title();
    draft->values = engine.valuesAssignedByUser;
    draft->emptied = engine.emptiedFields();
    if (isEdit) {
        draft->issueKey = issueKey;
        draft->reporterKey = reporterKey;
        writes->keep(CreationDraft::keyOfEdit(issueKey), RequestWrites::Kind::Edit, draft);
    } else {
        draft->bundleRows = engine.keptBundleRows;
        draft->attachmentField = std::exchange(engine.reusedAttachmentView, FieldRecordList::Record());
        writes->keep(CreationDraft::keyOf(portalId, requestTypeId), RequestWrites::Kind::Creation, draft);
    }
    if (write)
        write->setDraft(draft);
}

void CreateFields::takeKeptDraft()
{
    const std::unique_ptr<CreationDraft> draft(isEdit ? CreationDraft::takeForEdit(issueKey)
                                                      : CreationDraft::takeFor(portalId, requestTypeId));
    if (!draft)
        return;
    // Built as a pull builds the form again: from the values and items the user gave.
    CreateFunc &engine = *commonCreateFunc;
    engine.valuesAssignedByUser = draft->values;
    engine.takeEmptiedFields(draft->emptied);
    if (isEdit)
        return;
    engine.keptBundleRows = draft->bundleRows;
    if (draft->attachmentField)
        engine.reusedAttachmentView = draft->attachmentField;
}

bool CreateFields::holdsUnsentWork() const { return submitting_ || !commonCreateFunc->valuesAssignedByUser.isEmpty(); }

void CreateFields::tracked(const SentRequest &sent) { ownPosts_.append(sent); }

void CreateFields::cancelPendingPosts()
{
    leaving_ = true;
    keepDraftWithCreation();
    // Create was pressed and its files still go up: nothing will be sent now. The creation
    // ends here, unsent, and the banner says so with the form it left.
    if (submitting_ && !creationPosted_ && creation_) {
        auto *write = qobject_cast<RequestWrite *>(creation_.data());
        const QPointer<CreationDraft> draft(write ? qobject_cast<CreationDraft *>(write->draft()) : nullptr);
        endCreation(false);
        if (draft)
            draft->sayNotSent();
    }
    // Left before the load it waited for ended: nothing is sent.
    submitWhenLoaded_ = false;
    // Only this screen's own posts: another screen's uploads go on.
    const QList<SentRequest> posts = ownPosts_;
    for (const SentRequest &sent : posts)
        sent.cancel();
}

void CreateFields::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    if (isMovingFromParentViewController())
        cancelPendingPosts();
}
