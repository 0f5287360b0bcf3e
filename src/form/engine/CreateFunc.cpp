#include "form/engine/CreateFunc.h"
#include "form/engine/ExtenderConditions.h"
#include "site/CommonExtenderPanel.h"

#include "form/engine/AttachmentFieldRecord.h"
#include "form/engine/BundleFieldView.h"

#include "site/CoreDataStack.h"
#include "form/engine/EditSelectionHandler.h"
#include "form/engine/FormEngineLog.h"
#include "form/engine/InsightFieldRecord.h"
#include "form/engine/PickerOpenHandler.h"
#include "form/engine/SelectionHandlerFactory.h"
#include "form/engine/UsersSelectionHandler.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "site/RestPromise.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using platform::Json;

namespace {

const QString customFieldPrefix = QStringLiteral("customfield_");

// A list of texts as JSON.
Json textList(const QStringList &texts) { return Json::fromStringList(texts); }

// The decimal text of a whole number, nothing for any other value.
std::optional<QString> wholeNumberText(const Json &value)
{
    if (!value.isInteger())
        return std::nullopt;
    return QString::number(value.intValue());
}

// Whether a parent's value in the data-feed value map holds the option, for a list of texts
// or a list of whole numbers; nothing when the value is neither kind of list.
std::optional<bool> holdsOption(const Json &value, const Json &optionId)
{
    if (!value.isArray())
        return std::nullopt;
    const QList<Json> elements = value.elements();
    const bool texts = std::all_of(elements.begin(), elements.end(), [](const Json &e) { return e.isString(); });
    const bool numbers = std::all_of(elements.begin(), elements.end(), [](const Json &e) { return e.isInteger(); });
    if (!texts && !numbers)
        return std::nullopt;
    if (!optionId.isInteger())
        return false;
    const qint64 option = optionId.intValue();
    const QString optionText = QString::number(option);
    for (const Json &element : elements) {
        if (texts ? element.stringValue() == optionText : element.intValue() == option)
            return true;
    }
    return false;
}

} // namespace

CreateFunc::CreateFunc(QObject *parent)
    : QObject(parent),
      stackView(new FieldRecordList(this)),
      entityInfo(CoreDataStack().fetchOrCreate<UserInfo>()),
      extenderConditions_(dynamicFieldCondition, *stackView)
{
    // A form built again judges nothing until its new records are all placed.
    connect(stackView, &FieldRecordList::cleared, this, [this] { extenderConditions_.stop(); });
}

CreateFunc::~CreateFunc() = default;

// ---- The value store of a portal form ----

void CreateFunc::storeSelectedOptions(const QList<MultiSingleSelectDataHolder> &options, const QString &fieldId)
{
    Json restList = Json::array();
    QStringList values;
    Json kept = Json::array();
    for (const MultiSingleSelectDataHolder &option : options) {
        kept.append(optionRecordJson(option));
        if (!option.value)
            continue;
        restList.append(Json::object().set("id", Json(*option.value)));
        values.append(*option.value);
    }
    if (paramArrayWithWebApi.isObject())
        paramArrayWithWebApi.set(fieldId, textList(values));
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.set(fieldId, kept);
    dictionary.set(fieldId, restList);
    nFeedStringFieldsValues.set(fieldId, textList(values));
    applyDynamicFormRules(fieldId, values);
}

void CreateFunc::storeSelectedOption(const MultiSingleSelectDataHolder &option, const QString &fieldId)
{
    // A valueless option would put an empty id into the bodies; it means no choice.
    if (!option.value) {
        clearFieldValue(fieldId);
        return;
    }
    const QString value = *option.value;
    dictionary.set(fieldId, Json::array().append(Json(value)));
    if (paramArrayWithWebApi.isObject())
        paramArrayWithWebApi.set(fieldId, Json(value));
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.set(fieldId, optionRecordJson(option));
    nFeedStringFieldsValues.set(fieldId, textList({value}));
    applyDynamicFormRules(fieldId, {value});
}

void CreateFunc::storeTextValue(const QString &text, const QString &fieldId)
{
    dictionary.set(fieldId, Json(text));
    if (paramArrayWithWebApi.isObject())
        paramArrayWithWebApi.set(fieldId, Json(text));
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.set(fieldId, Json(text));
    nFeedStringFieldsValues.set(fieldId, textList({text}));
    applyDynamicFormRules(fieldId, {text});
}

void CreateFunc::clearFieldValue(const QString &fieldId)
{
    forgetFieldValue(fieldId);
    applyDynamicFormRules(fieldId, {});
}

void CreateFunc::forgetFieldValue(const QString &fieldId)
{
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.remove(fieldId);
    // An edit sends only the fields it names: a field left out keeps its old value on the
    // site, so a field that had a value and was emptied must be named, with null. One that
    // never had a value stays out, as the site has nothing to clear.
    if (isEdit && dictionary.contains(fieldId))
        dictionary.set(fieldId, Json());
    else
        dictionary.remove(fieldId);
    if (paramArrayWithWebApi.isObject())
        paramArrayWithWebApi.remove(fieldId);
    nFeedStringFieldsValues.remove(fieldId);
}

void CreateFunc::setMirrorFieldParameter(const QString &itemId, const QString &name, const QString &mirrorFieldId,
                                         const Json &values)
{
    for (Json &entry : nFeedParameters) {
        const std::optional<QString> id = entry["itemId"].string();
        if (id && *id == itemId) {
            entry.set("values", values);
            return;
        }
    }
    nFeedParameters.append(Json::object()
                               .set("itemId", Json(itemId))
                               .set("name", Json(name))
                               .set("mirrorFieldId", Json(mirrorFieldId))
                               .set("values", values));
}

void CreateFunc::removeMirrorFieldParameter(const QString &itemId)
{
    for (qsizetype i = 0; i < nFeedParameters.size(); ++i) {
        const std::optional<QString> id = nFeedParameters.at(i)["itemId"].string();
        if (id && *id == itemId) {
            nFeedParameters.removeAt(i);
            return;
        }
    }
}

Json CreateFunc::optionRecordJson(const MultiSingleSelectDataHolder &option)
{
    Json record = Json::object();
    if (option.value)
        record.set("value", Json(*option.value));
    if (option.label)
        record.set("label", Json(*option.label));
    if (option.selected)
        record.set("selected", Json(*option.selected));
    if (option.image)
        record.set("image", Json(*option.image));
    if (option.children) {
        Json children = Json::array();
        for (const MultiSingleSelectDataHolder &child : *option.children)
            children.append(optionRecordJson(child));
        record.set("children", children);
    }
    return record;
}

MultiSingleSelectDataHolder CreateFunc::optionRecordFromJson(const Json &record)
{
    MultiSingleSelectDataHolder option;
    option.value = record["value"].string();
    option.label = record["label"].string();
    option.selected = record["selected"].boolean();
    option.image = record["image"].string();
    if (record["children"].isArray()) {
        QList<MultiSingleSelectDataHolder> children;
        for (const Json &child : record["children"].elements())
            children.append(optionRecordFromJson(child));
        option.children = children;
    }
    return option;
}

// ---- The values of an extender form ----

QString CreateFunc::bundleKey(const QString &bundleId)
{
    return QStringLiteral("com.deviniti.extension.bundledfield_") + bundleId;
}

std::optional<Json> CreateFunc::bundleBlank(const QString &kind)
{
    static const QStringList singleValue{QStringLiteral("datetimepicker"), QStringLiteral("datepicker"),
                                         QStringLiteral("input"),          QStringLiteral("textarea"),
                                         QStringLiteral("number"),         QStringLiteral("select"),
                                         QStringLiteral("radio")};
    if (singleValue.contains(kind))
        return Json(QString());
    if (kind == QLatin1StringView("multiselect") || kind == QLatin1StringView("checkbox")
        || kind == QLatin1StringView("attachment"))
        return Json::array();
    return std::nullopt;
}

int CreateFunc::bundleRowIndex(const FieldRecord *bundleRow) const
{
    if (!bundleRow)
        return 0;
    // Rows of one bundle share its id; counting the records before this one keeps the index
    // right whatever is hidden or laid out around the bundle.
    int index = 0;
    for (const Record &record : stackView->records()) {
        if (record.get() == bundleRow)
            return index;
        if (record->id() == bundleRow->id() && record->kind() == bundleRow->kind())
            ++index;
    }
    return 0;
}

void CreateFunc::storeExtenderFieldValue(const QString &fieldId, const QString &label, const Json &value,
                                         const QString &fieldKind)
{
    for (Json &entry : dynamicFieldCloudParamArray) {
        const std::optional<QString> key = entry["key"].string();
        if (key && *key == fieldId) {
            entry.set("value", value);
            return;
        }
    }
    dynamicFieldCloudParamArray.append(Json::object()
                                           .set("key", Json(fieldId))
                                           .set("label", Json(label))
                                           .set("value", value)
                                           .set("fieldKind", Json(fieldKind)));
}

void CreateFunc::storeBundleValue(const QString &fieldId, int row, const QString &bundleId, const Json &value)
{
    const QString key = bundleKey(bundleId);
    Json bundle = bundleFieldCondition[key];
    const Json list = bundle[fieldId];
    if (!bundle.isObject() || !list.isArray() || row < 0 || row >= list.size())
        return;
    Json written = Json::array();
    const QList<Json> elements = list.elements();
    for (int i = 0; i < elements.size(); ++i)
        written.append(i == row ? value : elements.at(i));
    bundle.set(fieldId, written);
    bundleFieldCondition.set(key, bundle);
}

void CreateFunc::blankBundleValue(const QString &kind, const QString &fieldId, int row, const QString &bundleId,
                                  bool inPlace)
{
    const QString key = bundleKey(bundleId);
    Json bundle = bundleFieldCondition[key];
    if (!bundle.isObject())
        return;
    if (!bundle.contains(fieldId)) {
        bundle.set(fieldId, Json::array());
        bundleFieldCondition.set(key, bundle);
    }
    const std::optional<Json> blank = bundleBlank(kind);
    const Json list = bundle[fieldId];
    // A row outside the list (or a member that is no list) is a write that has no place.
    if (!blank || !list.isArray() || row < 0 || row > list.size() || (inPlace && row == list.size()))
        return;
    const QList<Json> elements = list.elements();
    Json written = Json::array();
    for (int i = 0; i < elements.size(); ++i) {
        if (i == row) {
            written.append(*blank);
            if (inPlace)
                continue;
        }
        written.append(elements.at(i));
    }
    if (!inPlace && row == elements.size())
        written.append(*blank);
    bundle.set(fieldId, written);
    bundleFieldCondition.set(key, bundle);
}

void CreateFunc::clearExtenderFieldValue(const FieldRecord *bundleView, const QString &fieldType,
                                         const QString &fieldId, bool isExtenderForm)
{
    if (!isExtenderForm)
        return;
    if (!bundleView) {
        for (qsizetype i = 0; i < dynamicFieldCloudParamArray.size(); ++i) {
            const std::optional<QString> key = dynamicFieldCloudParamArray.at(i)["key"].string();
            if (key && *key == fieldId) {
                dynamicFieldCloudParamArray.removeAt(i);
                return;
            }
        }
        return;
    }
    blankBundleValue(fieldType, fieldId, bundleRowIndex(bundleView), bundleView->id(), true);
}

// ---- Reactions to a value change ----

void CreateFunc::resetNFeedDependants(const QString &fieldId)
{
    const QList<Json> children = nFeedChildren(fieldId);
    for (const Json &child : children)
        fieldView(child["fieldId"])->resetNFeedValues();
}

void CreateFunc::markUnreadableValue(const QString &fieldId, const QString &message, FieldRecord *shownOn)
{
    if (!unreadableValues_.contains(fieldId))
        unreadableValues_.append(fieldId);
    if (shownOn)
        shownOn->setValueError(message);
    else
        fieldView(fieldId)->setValueError(message);
}

void CreateFunc::clearUnreadableValue(const QString &fieldId, FieldRecord *shownOn)
{
    const bool marked = unreadableValues_.removeAll(fieldId) > 0;
    if (shownOn)
        shownOn->setValueError({});
    else if (marked)
        fieldView(fieldId)->setValueError({});
}

bool CreateFunc::hasUnreadableValues() const
{
    // Only a field the form holds and shows is sent: one the rules or conditions hide, or
    // one a rebuilt form no longer has, cannot stop it.
    return std::any_of(unreadableValues_.begin(), unreadableValues_.end(), [this](const QString &id) {
        const Record record = stackView->find(id);
        return record && !record->isHidden();
    });
}

// ---- The extender conditions ----

void CreateFunc::startExtenderConditions()
{
    extenderConditions_.start();
    for (auto it = dynamicFieldCondition.cbegin(); it != dynamicFieldCondition.cend(); ++it) {
        for (const Record &record : stackView->findAll(it.key())) {
            if (!record->isHidden())
                continue;
            // What it recorded while the form was built is not sent while it is hidden.
            clearExtenderFieldValue(nullptr, record->kind(), record->id(), true);
            const QString key = bundleKey(record->id());
            if (bundleFieldCondition.isObject() && bundleFieldCondition[key].isObject()) {
                Json bundle = bundleFieldCondition[key];
                bundle.set("sendFields", Json(false));
                bundleFieldCondition.set(key, bundle);
            }
        }
    }
}

bool CreateFunc::checkShownFields()
{
    bool valid = true;
    // A copy: a field's check may not change the form, but the list must not move under it.
    // Every shown field is asked, also after a failure, so each shows its own message.
    const QList<Record> all = stackView->records();
    for (const Record &record : all) {
        if (record->isHidden())
            continue;
        if (auto *row = qobject_cast<BundleFieldView *>(record.get())) {
            for (const Record &subField : row->bundleStackView->records()) {
                if (!subField->isHidden() && !subField->checkIfDynamicFieldsValid())
                    valid = false;
            }
        }
        if (!record->checkIfDynamicFieldsValid())
            valid = false;
    }
    return valid;
}

// ---- Look-ups of the field view factory ----

QList<Json> CreateFunc::requestTypeFieldEntries(const Json &entries, const QString &fieldId)
{
    QList<Json> found;
    for (const Json &entry : entries.elements()) {
        const std::optional<QString> id = entry["fieldId"].string();
        if (id && *id == fieldId)
            found.append(entry);
    }
    return found;
}

QList<Json> CreateFunc::insightEntriesMatchingRequestTypeField(const Json &entries, const Json &requestTypeField)
{
    QList<Json> found;
    const std::optional<QString> customId = wholeNumberText(requestTypeField["jiraSchema"]["customId"]);
    if (!customId)
        return found;
    for (const Json &entry : entries.elements()) {
        if (wholeNumberText(entry["customFieldId"]) == customId)
            found.append(entry);
    }
    return found;
}

QList<Json> CreateFunc::insightEntriesMatchingFieldId(const Json &entries, const QString &fieldId)
{
    QList<Json> found;
    const qsizetype prefix = fieldId.lastIndexOf(customFieldPrefix);
    const QString number = prefix < 0 ? fieldId : fieldId.mid(prefix + customFieldPrefix.size());
    for (const Json &entry : entries.elements()) {
        if (wholeNumberText(entry["customFieldId"]) == number)
            found.append(entry);
    }
    return found;
}

// ---- Laying out a form ----

namespace {

const QString extenderPanelKey = QStringLiteral("com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel");

// A list with an element, or an object with a member.
bool hasMembers(const Json &json) { return (json.isArray() || json.isObject()) && json.size() > 0; }

// The add-on's entry merged into a create metadata definition: objects member by member,
// lists one after the other, anything else replaced by the entry's value.
Json mergedInto(const Json &base, const Json &entry)
{
    if (!base.isObject() || !entry.isObject())
        return entry;
    Json merged = base;
    for (const auto &[key, value] : entry.members()) {
        const Json current = merged[key];
        if (current.isObject() && value.isObject()) {
            merged.set(key, mergedInto(current, value));
        } else if (current.isArray() && value.isArray()) {
            Json joined = current;
            for (const Json &element : value.elements())
                joined.append(element);
            merged.set(key, joined);
        } else {
            merged.set(key, value);
        }
    }
    return merged;
}

// The title of a bundle's sub-field: none when its label is hidden, else its label, or its
// name when the label is empty; nothing at all when the label carries no text.
std::optional<QString> subFieldTitle(const Json &subField)
{
    const Json label = subField["label"];
    if (label["visible"].boolean() == std::optional<bool>(false))
        return QString();
    const std::optional<QString> value = label["value"].string();
    if (!value)
        return std::nullopt;
    if (!value->isEmpty())
        return value;
    return subField["name"].string().value_or(QString());
}

} // namespace

void CreateFunc::readExtenderPanels(const Json &models)
{
    // The cloud add-on sends its conditions with its own form; the panel is a server page's.
    if (entityInfo->url && Common::isCloudSite(*entityInfo->url))
        return;
    const Json panels = models["portalWebFragments"]["footerPanels"];
    if (!panels.isArray())
        return;
    for (const Json &panel : panels.elements()) {
        if (panel["key"].string() == extenderPanelKey) {
            dynamicFormsServerParamArray = parseExtenderConditions(panel);
            return;
        }
    }
}

void CreateFunc::buildRequestTypeFieldViews(platform::ViewController *mainController, const Json &fields,
                                            const std::optional<Json> &nFeedConfiguration,
                                            const Json &serviceDeskFields, const Json &models,
                                            const Json &insightConfiguration, const QString &portalId,
                                            const QString &projectId, const QString &requestTypeId)
{
    const QList<Json> entries = fields.isArray() ? fields.elements() : QList<Json>();
    const Json restFields = serviceDeskFields["requestTypeFields"];
    const QList<Json> restEntries = restFields.isArray() ? restFields.elements() : QList<Json>();
    const Json organisations = models["reqCreate"]["userOrganisations"];

    // The records go into the form together, so the list is told once; a record the factory
    // placed itself (the attachment field) keeps its place after the ones before it.
    QList<Record> pending;
    for (int index = 0; index < entries.size(); ++index) {
        Json entry = entries.at(index);
        if (entry["displayed"].boolean() == std::optional<bool>(false))
            continue;
        if (entry["fieldType"].string() == QStringLiteral("unsupported"))
            continue;
        const QString fieldId = entry["fieldId"].stringValue();
        entry = mapNFeedWidgetType(nFeedConfiguration, fieldId, restEntries, entry);
        entry.set("portalId", Json(portalId));
        entry.set("projectId", Json(projectId));
        entry.set("requestTypeId", Json(requestTypeId));

        FieldViewArguments arguments;
        arguments.mainController = mainController;
        arguments.fieldType = entry["fieldType"].string().value_or(QString());
        arguments.field = entry;
        arguments.fieldId = fieldId;
        arguments.fields = fields;
        arguments.userOrganisations = organisations;
        arguments.projectId = projectId;
        arguments.portalId = portalId;
        arguments.requestTypeId = requestTypeId;
        arguments.fieldIndex = index;
        arguments.insightConfiguration = insightConfiguration;
        arguments.requestTypeFieldsResponse = serviceDeskFields;
        const int before = stackView->count();
        Record record = createFieldView(arguments);
        if (stackView->count() != before) {
            for (int i = 0; i < pending.size(); ++i)
                stackView->insert(before + i, pending.at(i));
            pending.clear();
        }
        pending.append(record);
    }
    stackView->append(pending);
}

void CreateFunc::buildFieldViews(const std::optional<Json> &editConfiguration, const QString &issueKey,
                                 const QString &user, platform::ViewController *mainController, const Json &fields,
                                 const std::optional<Json> &nFeedConfiguration, const Json &serviceDeskFields,
                                 const Json &models, const Json &insightConfiguration, const QString &portalId,
                                 const QString &projectId, const QString &requestTypeId,
                                 EditFormCompletion completion)
{
    QStringList ids;
    if (editConfiguration && hasMembers(*editConfiguration)) {
        for (const Json &field : (*editConfiguration)["fields"].elements()) {
            if (const std::optional<QString> id = field["fieldId"].string())
                ids.append(*id);
        }
    }
    if (ids.isEmpty()) {
        buildRequestTypeFieldViews(mainController, fields, nFeedConfiguration, serviceDeskFields, models,
                                   insightConfiguration, portalId, projectId, requestTypeId);
        if (completion)
            completion(std::nullopt);
        return;
    }

    const RestPromise metadata = editRequestApiData.getEditCreatemeta(this, issueKey);
    const RestPromise configurations = editRequestApiData.getFieldConfigurations(this, issueKey, user, ids);
    QPointer<platform::ViewController> controller(mainController);
    // The join never fails, and runs once: one layout per call.
    RestPromise::allSettled({metadata, configurations})
        .done(this, [this, controller, fields, nFeedConfiguration, serviceDeskFields, models, insightConfiguration,
                     portalId, projectId, requestTypeId,
                     completion](const QList<platform::Settled<Json, HttpErrorHandler>> &all) {
            std::optional<HttpErrorHandler> failure;
            Common::splitResolvedResults(all, [&](const Common::ResolvedPairs &pairs) {
                failure = pairs[0].error ? pairs[0].error : pairs[1].error;
                if (failure)
                    return;
                const Json &editMetadata = pairs[0].json;
                const Json &configurationList = pairs[1].json;
                if (hasMembers(editMetadata) && hasMembers(configurationList)) {
                    QList<Record> records;
                    for (const Json &configuration : configurationList.elements())
                        records.append(createSystemFieldView(controller, configuration, projectId, portalId,
                                                             requestTypeId, configuration["value"], editMetadata,
                                                             fields));
                    stackView->append(records);
                } else {
                    buildRequestTypeFieldViews(controller, fields, nFeedConfiguration, serviceDeskFields, models,
                                               insightConfiguration, portalId, projectId, requestTypeId);
                }
            });
            if (failure)
                qCWarning(lcFormEngine) << "the request's edit form could not be loaded; nothing laid out";
            if (completion)
                completion(failure);
        });
}

void CreateFunc::buildFieldsFromCreatemeta(platform::ViewController *mainController,
                                           const std::optional<Json> &description, const Json &fields,
                                           const QString &projectId, const QString &portalId,
                                           const QString &requestTypeId)
{
    if (!description)
        return;
    const Json entries = (*description)["fields"];
    if (!entries.isArray() || entries.size() == 0)
        return;
    const Json createmeta = (*description)["fieldsCreatemeta"];
    const auto definitions = createmeta.isObject() ? createmeta.members() : std::vector<std::pair<QString, Json>>();
    const Json translations = (*description)["translation"];

    for (const Json &entry : entries.elements()) {
        const QString fieldId = entry["fieldId"].string().value_or(QString());
        const Json bundle = entry["bundledFields"];
        if (bundle.isObject() && bundle.size() > 0) {
            Json definition = bundle;
            const int rows = int(std::max<qint64>(0, definition["minRows"].integer().value_or(0)));
            definition.set("rowsAdded", Json(rows));
            definition.set("bundleFirstViewInStackView", Json(stackView->count()));
            const QString bundleId = BundleFieldView::bundleId(definition);
            bundleFieldCondition.set(bundleKey(bundleId), Json::object().set("sendFields", Json(true)));
            if (rows == 0) {
                // A bundle without rows still shows its title and a way to add one.
                const int position = stackView->count();
                insertRowlessBundle(definition, mainController, fields, projectId, portalId, requestTypeId,
                                    fieldId, position);
                applyConditionsToLast(entry["conditions"], bundleId, bundleId, true, position);
            }
            for (int row = 0; row < rows; ++row) {
                const int position = stackView->count();
                buildBundleRow(definition, mainController, fields, projectId, portalId, requestTypeId, fieldId,
                               position);
                applyConditionsToLast(entry["conditions"], bundleId, bundleId, true, position);
            }
            continue;
        }

        std::optional<Json> definition;
        for (const auto &[name, candidate] : definitions) {
            if (candidate["key"].string() == fieldId) {
                definition = candidate;
                break;
            }
        }
        if (!definition)
            continue;
        Json record = *definition;
        if (entry.isObject()) {
            record = mergedInto(*definition, entry);
            // The definition's options are the field's; the add-on's would double them.
            if (definition->contains("allowedValues"))
                record.set("allowedValues", (*definition)["allowedValues"]);
            else
                record.remove(QStringLiteral("allowedValues"));
        }
        const QString kind = record["schema"]["system"].string().value_or(record["schema"]["custom"].stringValue());
        record.set("portalId", Json(portalId));
        record.set("projectId", Json(projectId));
        record.set("requestTypeId", Json(requestTypeId));
        const std::optional<QString> translated = translations[fieldId]["displayName"].string();
        const std::optional<QString> displayName = record["displayName"].string();
        if (translated && !translated->isEmpty())
            record.set("name", Json(*translated));
        else if (displayName && !displayName->isEmpty())
            record.set("name", Json(*displayName));

        FieldViewArguments arguments;
        arguments.mainController = mainController;
        arguments.fieldType = kind;
        arguments.field = record;
        arguments.fieldId = fieldId;
        arguments.fields = fields;
        arguments.projectId = projectId;
        arguments.portalId = portalId;
        arguments.requestTypeId = requestTypeId;
        arguments.isExtenderForm = true;
        const int before = stackView->count();
        stackView->append(createFieldView(arguments));
        applyConditionsToLast(record["conditions"], fieldId, record["fieldId"].string().value_or(QString()), false,
                              before);
    }
    // Judged again once every field is in place: a condition on a field laid out later
    // could not be met while the form was still being built.
    startExtenderConditions();
}

void CreateFunc::applyConditionsToLast(const Json &conditions, const QString &viewId, const QString &key, bool reset,
                                       int firstNew)
{
    if (!conditions.isArray() || conditions.size() == 0)
        return;
    if (!conditions[0][0]["targetId"].isString())
        return;
    // The record this step laid out: the one it appended, or the one the factory placed
    // itself (an attachment field) when what came back was an empty record.
    Record target;
    for (int position = stackView->count() - 1; position >= firstNew && position >= 0; --position) {
        if (stackView->at(position)->associatedFieldId() == viewId) {
            target = stackView->at(position);
            break;
        }
    }
    if (!target)
        return;
    const QList<Json> groups = conditions.elements();
    target->setHidden(isHiddenByExtenderConditions(groups));
    if (reset)
        target->resetView();
    dynamicFieldCondition.insert(key, groups);
}

// ---- Bundle rows ----

namespace {

BundleFieldView *asBundleRow(const FieldRecordList::Record &record)
{
    return record ? qobject_cast<BundleFieldView *>(record.get()) : nullptr;
}

} // namespace

void CreateFunc::buildBundleRow(const Json &definition, platform::ViewController *mainController, const Json &fields,
                                const QString &projectId, const QString &portalId, const QString &requestTypeId,
                                const QString &extenderFieldId, int position)
{
    auto row = std::make_shared<BundleFieldView>(definition);
    const Json subfields = definition["subfields"].isObject() ? definition["subfields"] : Json::object();
    const int first = int(definition["bundleFirstViewInStackView"].integer().value_or(0));
    const QString bundleId = row->id();
    position = std::clamp(position, 0, stackView->count());

    for (const Json &item : definition["layout"].elements()) {
        const QString subId = item["i"].string().value_or(QString());
        const Json subField = subfields.contains(subId) && subfields[subId].isObject() ? subfields[subId]
                                                                                        : Json::object();
        Json copy = subField;
        if (const std::optional<QString> title = subFieldTitle(subField))
            copy.set("name", Json(*title));
        else
            copy.remove(QStringLiteral("name"));
        copy.set("descriptionHtml", Json(subField["description"]["value"].string().value_or(QString())));
        copy.set("validations", subField["required"].boolean() == std::optional<bool>(true)
                                    ? Json::array().append(Json::object().set("name", Json("required")))
                                    : Json::array());
        const QString kind = subField["type"].stringValue().toLower();

        FieldViewArguments arguments;
        arguments.mainController = mainController;
        arguments.fieldType = kind;
        arguments.field = copy;
        arguments.fieldId = subId;
        arguments.fields = fields;
        arguments.projectId = projectId;
        arguments.portalId = portalId;
        arguments.requestTypeId = requestTypeId;
        arguments.isExtenderForm = true;
        arguments.bundleView = row.get();
        const int before = stackView->count();
        Record subRecord = createFieldView(arguments);
        // A sub-field the factory placed in the form itself belongs to the row.
        while (stackView->count() > before) {
            const Record placed = stackView->at(before);
            stackView->remove(placed);
            row->bundleStackView->append(placed);
        }
        row->bundleStackView->append(subRecord);
        blankBundleValue(kind, subId, position - first, bundleId, false);
    }

    keepBundleContext(definition, mainController, fields, projectId, portalId, requestTypeId, extenderFieldId);
    installBundleActions(*row);
    if (definition["minRows"].integer() == definition["maxRows"].integer())
        row->hideRowButtons();
    stackView->insert(position, row);
    if (const Record firstRow = stackView->at(first))
        row->firstItemViewForBundle = firstRow.get();
}

void CreateFunc::installBundleActions(BundleFieldView &row)
{
    QPointer<CreateFunc> engine(this);
    QPointer<BundleFieldView> pressed(&row);
    row.addAction = [engine, pressed](bool) {
        if (engine && pressed)
            engine->addBundleRow(pressed);
    };
    row.deleteAction = [engine, pressed](bool) {
        if (engine && pressed)
            engine->confirmBundleRowDeletion(pressed);
    };
    row.resetViews = [engine, pressed](bool) {
        if (engine && pressed)
            engine->resetBundle(pressed);
    };
}

void CreateFunc::keepBundleContext(const Json &definition, platform::ViewController *mainController,
                                   const Json &fields, const QString &projectId, const QString &portalId,
                                   const QString &requestTypeId, const QString &extenderFieldId)
{
    const QString bundleId = BundleFieldView::bundleId(definition);
    if (bundleContexts_.contains(bundleId))
        return;
    bundleContexts_.insert(bundleId, BundleContext{definition, mainController, fields, projectId, portalId,
                                                   requestTypeId, extenderFieldId});
}

void CreateFunc::insertRowlessBundle(const Json &definition, platform::ViewController *mainController,
                                     const Json &fields, const QString &projectId, const QString &portalId,
                                     const QString &requestTypeId, const QString &extenderFieldId, int position)
{
    auto rowless = std::make_shared<BundleFieldView>(definition, true);
    keepBundleContext(definition, mainController, fields, projectId, portalId, requestTypeId, extenderFieldId);
    installBundleActions(*rowless);
    const std::optional<qint64> maxRows = definition["maxRows"].integer();
    rowless->setButtons(maxRows && *maxRows <= 0, true, 0, 96);
    position = std::clamp(position, 0, stackView->count());
    stackView->insert(position, rowless);
    rowless->firstItemViewForBundle = rowless.get();
}

void CreateFunc::refreshBundleRows(const QString &bundleId, int first, int rows, bool added)
{
    const Record firstRow = stackView->at(first);
    for (int position = first; position < first + rows; ++position) {
        BundleFieldView *row = asBundleRow(stackView->at(position));
        if (!row || row->isRowless() || row->id() != bundleId)
            continue;
        row->bundleFieldJson.set("bundleFirstViewInStackView", Json(first));
        row->bundleFieldJson.set("rowsAdded", Json(rows));
        row->firstItemViewForBundle = firstRow.get();
        const std::optional<qint64> limit =
            row->bundleFieldJson[added ? "maxRows" : "minRows"].integer();
        const bool atLimit = limit && *limit == rows;
        if (added && atLimit)
            row->setButtons(true, false, 43, 8);
        else if (!added && atLimit)
            row->setButtons(false, true, 0, 96);
        else
            row->setButtons(false, false, 43, 96);
    }
}

void CreateFunc::shiftBundlesBelow(int from, const QString &bundleId, int by)
{
    if (by == 0)
        return;
    for (int position = from; position < stackView->count(); ++position) {
        BundleFieldView *row = asBundleRow(stackView->at(position));
        if (!row || row->id() == bundleId)
            continue;
        const qint64 first = row->bundleFieldJson["bundleFirstViewInStackView"].intValue();
        row->bundleFieldJson.set("bundleFirstViewInStackView", Json(first + by));
    }
}

void CreateFunc::addBundleRow(BundleFieldView *row)
{
    const int pressedAt = stackView->indexOf(row);
    const auto context = bundleContexts_.constFind(row->id());
    if (pressedAt < 0 || context == bundleContexts_.constEnd())
        return;
    const QString bundleId = row->id();
    int first = row->firstItemViewForBundle ? stackView->indexOf(row->firstItemViewForBundle) : -1;
    if (first < 0 || first > pressedAt)
        first = pressedAt;
    Json definition = context->definition;
    definition.set("bundleFirstViewInStackView", Json(first));
    const auto build = [&](int position) {
        buildBundleRow(definition, context->mainController, context->fields, context->projectId, context->portalId,
                       context->requestTypeId, context->extenderFieldId, position);
    };
    if (row->isRowless()) {
        // The bundle's first row takes the stand-in's place.
        const Record keep = stackView->at(pressedAt);
        const bool hidden = row->isHidden();
        stackView->remove(keep);
        build(pressedAt);
        stackView->at(pressedAt)->setHidden(hidden);
        refreshBundleRows(bundleId, first, 1, true);
        judgeBundleRows(bundleId, definition);
        return;
    }
    const int rows = int(row->bundleFieldJson["rowsAdded"].intValue()) + 1;
    build(pressedAt + 1);
    refreshBundleRows(bundleId, first, rows, true);
    shiftBundlesBelow(first + rows, bundleId, 1);
    judgeBundleRows(bundleId, definition);
}

void CreateFunc::judgeBundleRows(const QString &bundleId, const Json &definition)
{
    QStringList subFieldIds;
    for (const Json &item : definition["layout"].elements()) {
        if (const std::optional<QString> subId = item["i"].string())
            subFieldIds.append(*subId);
    }
    extenderConditions_.rowsChanged(bundleId, subFieldIds);
}

void CreateFunc::confirmBundleRowDeletion(BundleFieldView *row)
{
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("deleteBundleRowTitle")),
                                                Bundle::localized(QStringLiteral("deleteBundleRowMessage")));
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    QPointer<CreateFunc> engine(this);
    QPointer<BundleFieldView> pressed(row);
    alert->addAction(Bundle::localized(QStringLiteral("delete")), platform::AlertAction::Style::Destructive,
                     [engine, pressed](platform::AlertAction *) {
                         if (engine && pressed)
                             engine->deleteBundleRow(pressed);
                     });
    // From whatever is on top (the form may itself be presented), once the tap has finished.
    platform::Window *window = platform::Window::keyWindow();
    platform::ViewController *top = window ? window->topLayer() : nullptr;
    if (!top) {
        platform::ViewController::presentOnRootViewController(alert, true, {}, false);
        return;
    }
    QPointer<platform::AlertController> pending(alert);
    QMetaObject::invokeMethod(
        top,
        [top, pending] {
            if (pending)
                top->present(pending, true);
        },
        Qt::QueuedConnection);
}

void CreateFunc::deleteBundleRow(BundleFieldView *row)
{
    const int position = stackView->indexOf(row);
    if (position < 0 || row->isRowless())
        return;
    const Record keep = stackView->at(position);
    const QString bundleId = row->id();
    int first = row->firstItemViewForBundle ? stackView->indexOf(row->firstItemViewForBundle) : -1;
    if (first < 0 || first > position)
        first = position;
    const int index = position - first;
    stackView->remove(keep);
    const int rows = std::max(0, int(row->bundleFieldJson["rowsAdded"].intValue()) - 1);

    const QString key = bundleKey(bundleId);
    Json bundle = bundleFieldCondition[key];
    if (bundle.isObject()) {
        for (const auto &[subId, list] : bundle.members()) {
            if (!list.isArray() || index >= list.size())
                continue;
            Json kept = Json::array();
            const QList<Json> elements = list.elements();
            for (int i = 0; i < elements.size(); ++i) {
                if (i != index)
                    kept.append(elements.at(i));
            }
            bundle.set(subId, kept);
        }
        bundleFieldCondition.set(key, bundle);
    }

    if (rows == 0) {
        // The last row went: the stand-in keeps the title and the add button in its place.
        Json definition = row->bundleFieldJson;
        definition.set("rowsAdded", Json(0));
        definition.set("bundleFirstViewInStackView", Json(first));
        insertRowlessBundle(definition, nullptr, {}, {}, {}, {}, {}, first);
        stackView->at(first)->setHidden(row->isHidden());
        judgeBundleRows(bundleId, row->bundleFieldJson);
        return;
    }
    refreshBundleRows(bundleId, first, rows, false);
    shiftBundlesBelow(first + rows, bundleId, -1);
    judgeBundleRows(bundleId, row->bundleFieldJson);
}

void CreateFunc::resetBundle(BundleFieldView *row)
{
    const QString key = bundleKey(row->id());
    Json bundle = bundleFieldCondition[key];
    if (!bundle.isObject())
        return;
    bundle.set("sendFields", Json(!row->isHidden()));
    bundleFieldCondition.set(key, bundle);
}

// ---- Submitting ----

namespace {

Json listOf(const QList<Json> &elements)
{
    Json list = Json::array();
    for (const Json &element : elements)
        list.append(element);
    return list;
}

} // namespace

std::optional<CreateFunc::Bodies> CreateFunc::validateAndCollectValues(bool isEdit)
{
    collectAttachmentIds();
    if (!paramArray.isObject())
        paramArray = Json::object();
    if (!paramArrayWithWebApi.isObject())
        paramArrayWithWebApi = Json::object();
    paramArray.set(isEdit ? "fields" : "requestFieldValues", dictionary);

    bool valid = true;
    if (entityInfo->url && Common::isCloudSite(*entityInfo->url)) {
        addCloudAddonProperties();
        valid = checkShownFields();
    } else {
        for (const QString &fieldId : dynamicRequiredFieldsIDServer) {
            if (!paramArrayWithWebApi.contains(fieldId)) {
                valid = false;
                break;
            }
        }
    }
    // A number that does not read would reach the site as something else, or not at all.
    if (hasUnreadableValues())
        valid = false;
    if (!valid)
        return std::nullopt;
    return Bodies{paramArray, paramArrayWithWebApi};
}

void CreateFunc::addCloudAddonProperties()
{
    if (!paramArrayWithWebApi.isObject())
        paramArrayWithWebApi = Json::object();
    paramArrayWithWebApi.remove(QStringLiteral("requestProperties"));
    // Each property is a JSON text of its own: the add-ons read it back as JSON.
    Json properties = Json::object();
    if (!nFeedParameters.isEmpty()) {
        const Json issueProperty = Json::object()
                                       .set("schemaVersion", Json("1.0"))
                                       .set("connectPropertyValues", listOf(nFeedParameters));
        properties.set("com.elements.connect.jira.cloud.issue.property", Json(issueProperty.toText()));
        properties.set("com.elements.connect.jira.cloud.items-values.exist",
                       Json(Json::object().set("value", Json("true")).toText()));
    }
    if (!dynamicFieldCloudParamArray.isEmpty()) {
        const Json dynamicFields = Json::object()
                                       .set("hasDynamicFields", Json("Issue has dynamic fields property"))
                                       .set("fields", listOf(dynamicFieldCloudParamArray));
        properties.set("com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields", Json(dynamicFields.toText()));
    }
    if (bundleFieldCondition.isObject()) {
        for (const auto &[key, entry] : bundleFieldCondition.members()) {
            if (entry["sendFields"].boolean() == std::optional<bool>(false))
                continue;
            Json values = entry;
            if (values.isObject())
                values.remove(QStringLiteral("sendFields"));
            properties.set(key, Json(values.toText()));
        }
    }
    paramArrayWithWebApi.set("requestProperties", properties);
}

void CreateFunc::collectAttachmentIds()
{
    collectBundleAttachmentIds();
    AttachmentFieldRecord *field = nullptr;
    for (const Record &record : stackView->records()) {
        if ((field = qobject_cast<AttachmentFieldRecord *>(record.get())))
            break;
    }
    if (!field)
        return;
    // The screen's field is the one whose items were picked; the form's tells where they go.
    const auto *source = qobject_cast<AttachmentFieldRecord *>(attachmentView.get());
    if (!source)
        source = field;
    const QStringList ids = field->isHidden() ? QStringList() : source->temporaryIds();
    const QString fieldId = field->id();

    if (field->isDynamicCloud) {
        if (!ids.isEmpty()) {
            storeExtenderFieldValue(fieldId, field->addAttachmentButtonTitle, Json::fromStringList(ids),
                                    QStringLiteral("attachment"));
            return;
        }
        for (qsizetype i = 0; i < dynamicFieldCloudParamArray.size(); ++i) {
            if (dynamicFieldCloudParamArray.at(i)["key"].string() == fieldId) {
                dynamicFieldCloudParamArray.removeAt(i);
                break;
            }
        }
        return;
    }
    const std::optional<QString> version = Common::versionKey(entityInfo->jira_version);
    const bool cloudOrNewerThan400 = (entityInfo->url && Common::isCloudSite(*entityInfo->url))
                                     || (version && Common::compareVersions(*version, QStringLiteral("4.0.0")) > 0);
    if (ids.isEmpty() || !cloudOrNewerThan400)
        dictionary.remove(fieldId);
    else
        dictionary.set(fieldId, Json::fromStringList(ids));
    if (!paramArrayWithWebApi.isObject())
        return;
    if (ids.isEmpty())
        paramArrayWithWebApi.remove(QStringLiteral("filetoconvert"));
    else
        paramArrayWithWebApi.set("filetoconvert", Json::fromStringList(ids));
}

void CreateFunc::collectBundleAttachmentIds()
{
    for (const Record &record : stackView->records()) {
        const auto *row = qobject_cast<BundleFieldView *>(record.get());
        if (!row || row->isRowless())
            continue;
        const int index = bundleRowIndex(row);
        for (const Record &sub : row->bundleStackView->records()) {
            const auto *attachment = qobject_cast<AttachmentFieldRecord *>(sub.get());
            if (!attachment)
                continue;
            const QStringList ids = attachment->isHidden() ? QStringList() : attachment->temporaryIds();
            storeBundleValue(attachment->id(), index, row->id(), Json::fromStringList(ids));
        }
    }
}

// ---- Server dynamic-form rules ----

void CreateFunc::applyInitialServerDependencies(const Record &record, const Json &fields)
{
    if (!record)
        return;
    // The cloud add-on states its conditions itself; server rules are never read there.
    if (entityInfo->url && Common::isCloudSite(*entityInfo->url))
        return;
    if (dynamicFormsServerParamArray.isEmpty())
        return;
    const QString fieldId = record->associatedFieldId();
    const QList<Json> rules = dynamicFormsServerParamArray.value(fieldId);

    enum class Decision { Shown, Hidden, Required };
    const auto decide = [&]() -> Decision {
        bool miss = false;
        for (const Json &rule : rules) {
            const std::optional<QString> parentId = rule["parentFieldDependentID"].string();
            const QList<Json> formFields = fields.elements();
            const bool parentOnForm =
                std::any_of(formFields.begin(), formFields.end(), [&](const Json &field) {
                    return field["fieldId"].string() == parentId;
                });
            // A parent that is not on this form cannot be chosen: its rule says nothing.
            if (!parentOnForm)
                continue;
            if (!parentId || !nFeedStringFieldsValues.contains(*parentId)) {
                miss = true;
                continue;
            }
            const std::optional<bool> holds = holdsOption(nFeedStringFieldsValues[*parentId], rule["optionId"]);
            if (!holds)
                return Decision::Hidden;
            if (!*holds) {
                miss = true;
                continue;
            }
            return rule["isRequired"].boolean().value_or(false) ? Decision::Required : Decision::Shown;
        }
        return miss ? Decision::Hidden : Decision::Shown;
    };
    const Decision decision = decide();

    // The list names exactly the fields a rule requires now: a record built again for a
    // field the rules now hide or leave optional must not keep the form from being sent.
    if (decision == Decision::Required) {
        if (!dynamicRequiredFieldsIDServer.contains(fieldId))
            dynamicRequiredFieldsIDServer.append(fieldId);
    } else {
        dynamicRequiredFieldsIDServer.removeAll(fieldId);
    }
    record->setHidden(decision == Decision::Hidden);
    if (decision == Decision::Required)
        sendRequiredMark(record, fieldId, true);
}

// ---- The add-ons' rules ----

QHash<QString, QList<Json>> CreateFunc::parseExtenderConditions(const Json &panel)
{
    return CommonExtenderPanel::parseExtenderConditions(panel);
}

bool CreateFunc::isHiddenByExtenderConditions(const QList<Json> &conditions)
{
    return ExtenderConditions::isHiddenByExtenderConditions(conditions, *stackView);
}

void CreateFunc::sendRequiredMark(const Record &record, const QString &fieldId, bool required)
{
    const auto sent = sentRequiredMarks_.constFind(fieldId);
    if (sent != sentRequiredMarks_.constEnd() && sent->record == record.get() && sent->required == required)
        return;
    sentRequiredMarks_.insert(fieldId, SentMark{record.get(), required});
    record->requiredField(required);
}

void CreateFunc::applyDynamicFormRules(const QString &fieldId, const QStringList &optionIds)
{
    enum class Decision { None, Show, Hide };
    for (auto it = dynamicFormsServerParamArray.cbegin(); it != dynamicFormsServerParamArray.cend(); ++it) {
        const QString &dependent = it.key();
        const QList<Json> &rules = it.value();
        if (rules.isEmpty())
            continue;
        const std::optional<QString> viewId = rules.first()["fieldId"].string();
        if (!viewId)
            continue;
        // A field this form does not hold can be neither filled nor shown: requiring it
        // would refuse every submission with nothing left to fill.
        const Record view = stackView->find(*viewId);
        if (!view)
            continue;
        const bool wasRequired = dynamicRequiredFieldsIDServer.contains(dependent);
        const auto show = [&] {
            // The mark follows the list, so a field shown while it is required says so even
            // when it was hidden as the requirement came.
            sendRequiredMark(view, dependent, dynamicRequiredFieldsIDServer.contains(dependent));
            view->setHidden(false);
        };

        Decision decision = Decision::None;
        bool required = false;
        bool fired = false;
        for (const Json &rule : rules) {
            const std::optional<QString> parent = rule["parentFieldDependentID"].string();
            // Only a Boolean true requires; an option id that is no whole number matches nothing.
            const bool ruleRequired = rule["isRequired"].boolean().value_or(false);
            if (parent && *parent == fieldId) {
                const std::optional<QString> option = wholeNumberText(rule["optionId"]);
                if (option && optionIds.contains(*option)) {
                    if (!wasRequired && ruleRequired)
                        dynamicRequiredFieldsIDServer.append(dependent);
                    show();
                    fired = true;
                    break;
                }
                if (decision == Decision::None)
                    decision = Decision::Hide;
                continue;
            }
            if (!parent)
                continue;
            const std::optional<bool> holds = holdsOption(nFeedStringFieldsValues[*parent], rule["optionId"]);
            if (holds && *holds) {
                decision = Decision::Show;
                required = ruleRequired;
            }
        }
        if (fired || decision == Decision::None)
            continue;

        if (decision == Decision::Show && required) {
            if (!wasRequired)
                dynamicRequiredFieldsIDServer.append(dependent);
        } else if (wasRequired) {
            dynamicRequiredFieldsIDServer.removeAll(dependent);
        }
        if (decision == Decision::Show) {
            show();
            continue;
        }
        // Hidden before it is reset: the reset reports an empty value, which runs these rules
        // again, and a field still shown would be reset again without end.
        const bool wasShown = !view->isHidden();
        view->setHidden(true);
        if (wasShown) {
            // The attachment field keeps its files when it goes; it only stops being required.
            const bool attachment = view == attachmentView || view->kind() == QLatin1StringView("attachment");
            if (attachment)
                sendRequiredMark(view, dependent, false);
            else
                view->resetView();
        }
    }
}

// ---- Data-feed and asset-object dependencies ----

namespace {

template <typename Map, typename Parents>
void indexChildren(const Map &map, QHash<QString, QList<Json>> &byParent, Parents parentsOf)
{
    byParent.clear();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value())
            continue;
        QStringList seen;
        for (const QString &parent : parentsOf(*it.value())) {
            if (seen.contains(parent))
                continue;
            seen.append(parent);
            byParent[parent].append(*it.value());
        }
    }
}

const QList<Json> &noChildren()
{
    static const QList<Json> none;
    return none;
}

} // namespace

const QList<Json> &CreateFunc::nFeedChildren(const QString &parent) const
{
    if (!nFeedIndex_.source.isSharedWith(nFeedViews)) {
        nFeedIndex_.source = nFeedViews;
        indexChildren(nFeedIndex_.source, nFeedIndex_.byParent, [](const Json &entry) {
            QStringList parents;
            if (entry["parents"].isArray())
                for (const Json &element : entry["parents"].elements())
                    if (const auto text = element.string())
                        parents.append(*text);
            return parents;
        });
    }
    const auto found = nFeedIndex_.byParent.constFind(parent);
    return found == nFeedIndex_.byParent.constEnd() ? noChildren() : *found;
}

const QList<Json> &CreateFunc::insightChildren(const QString &parent) const
{
    if (!insightIndex_.source.isSharedWith(insightViews)) {
        insightIndex_.source = insightViews;
        // The parent is a custom field's number: only the field with exactly that number is
        // the parent, not every field whose id merely contains the digits.
        indexChildren(insightIndex_.source, insightIndex_.byParent, [](const Json &entry) {
            const std::optional<QString> number = entry["parents"].string();
            return number ? QStringList{customFieldPrefix + *number} : QStringList();
        });
    }
    const auto found = insightIndex_.byParent.constFind(parent);
    return found == insightIndex_.byParent.constEnd() ? noChildren() : *found;
}

void CreateFunc::refreshNFeedChildren(const QString &fieldId)
{
    // A copy: a child's answer may arrive while the form changes.
    const QList<Json> children = nFeedChildren(fieldId);
    for (const Json &child : children) {
        const Record view = fieldView(child["fieldId"]);
        view->resetNFeedValues();
        view->nFeedOptionApiWithNFeedStringFieldsValues(nFeedStringFieldsValues, [](bool) {});
    }
}

void CreateFunc::resetInsightChildren(const QString &fieldId)
{
    const QList<Json> children = insightChildren(fieldId);
    for (const Json &child : children)
        fieldView(child["fieldId"])->resetView();
}

void CreateFunc::loadNFeedOptions(const Record &record)
{
    if (record)
        record->nFeedOptionApiWithNFeedStringFieldsValues(nFeedStringFieldsValues, [](bool) {});
}

void CreateFunc::applyNFeedCloudDependencies(const std::optional<Json> &itemList, const QString &portalId,
                                             const QString &projectId, const QString &requestTypeId,
                                             platform::ViewController *mainController)
{
    if (!itemList)
        return;
    const Json items = (*itemList)["items"];
    if (!items.isArray() || items.size() == 0)
        return;
    QList<Record> built;
    for (const Json &item : items.elements()) {
        const std::optional<QString> type = item["type"].string();
        const bool select = type == QStringLiteral("SELECT");
        if (!select && type != QStringLiteral("READONLY"))
            continue;
        const std::optional<QString> itemId = item["itemId"].string();
        if (!itemId || itemId->isEmpty()) {
            // Without an id the item's value could be neither sent nor found again.
            qCWarning(lcFormEngine) << "data-feed item without an item id left out";
            continue;
        }
        Json fieldData = Json::object();
        fieldData.set("nFeedData", item);
        fieldData.set("fieldId", Json(*itemId));
        fieldData.set("portalId", Json(portalId));
        fieldData.set("projectId", Json(projectId));
        fieldData.set("requestTypeId", Json(requestTypeId));
        fieldData.set("label", Json(item["name"].stringValue()));

        FieldViewMakers::Request request;
        request.view = select ? QStringLiteral("singleSelectnFeed") : QStringLiteral("readOnlySingleSelectField");
        request.kind = select ? QStringLiteral("nFeedsingleSelect") : QStringLiteral("readonlysingleselect");
        request.fieldId = *itemId;
        request.field = fieldData;
        request.mainController = mainController;
        request.portalId = portalId;
        request.projectId = projectId;
        request.requestTypeId = requestTypeId;
        if (select && valuesAssignedByUser.isObject() && valuesAssignedByUser[*itemId].isObject())
            request.kept = valuesAssignedByUser[*itemId];
        Record record = viewMakers->make(request);

        QPointer<CreateFunc> engine(this);
        const QString id = *itemId;
        record->installSelection([engine, id, fieldData](const Json &value) {
            if (engine)
                engine->storeNFeedCloudValue(value, id, fieldData);
        });
        const Json dependencies = item["dependenciesResult"]["itemDependencies"];
        const Json parents = dependencies.isArray() ? dependencies : Json::array();
        nFeedViews.insert(id, Json::object()
                                  .set("fieldViewType", Json(select ? "select" : "readonlysingleselect"))
                                  .set("fieldId", Json(record->id()))
                                  .set("parents", parents));
        // A field that depends on nothing shows its options at once; the others wait for a
        // parent's value or for their own ask.
        if (parents.size() == 0)
            record->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [](bool) {});
        std::weak_ptr<FieldRecord> weak = record;
        record->action = [engine, weak](bool) {
            if (engine)
                engine->loadNFeedOptions(weak.lock());
        };
        built.append(record);
    }
    stackView->append(built);
}

void CreateFunc::storeNFeedCloudValue(const Json &option, const QString &itemId, const Json &fieldData)
{
    const std::optional<QString> value = option.isObject() ? option["id"].string() : std::nullopt;
    if (!value) {
        removeMirrorFieldParameter(itemId);
        if (valuesAssignedByUser.isObject())
            valuesAssignedByUser.remove(itemId);
        nFeedStringFieldsValues.remove(itemId);
    } else {
        setMirrorFieldParameter(itemId, fieldData["label"].stringValue(), fieldData["mirrorFieldId"].stringValue(),
                                textList({*value}));
        nFeedStringFieldsValues.set(itemId, textList({*value}));
        if (valuesAssignedByUser.isObject())
            valuesAssignedByUser.set(itemId, option);
    }
    refreshNFeedChildren(itemId);
}

// ---- Field kinds of the add-ons ----

namespace {

// The record kind of a data-feed widget; nothing for a widget no kind is made for.
std::optional<QString> nFeedKind(const QString &widgetType, const Json &widget, bool multiple)
{
    const auto pick = [multiple](const char *single, const char *several) {
        return QString::fromLatin1(multiple ? several : single);
    };
    if (widgetType == QLatin1StringView("SELECT")) {
        const bool oneColumn = widget["nbColumns"].isInteger() && widget["nbColumns"].intValue() == 1;
        return oneColumn ? pick("nFeedsingleSelect", "nFeedmultiSelect")
                         : pick("nFeedColumnsSingleSelect", "nFeedColumnsMultiSelect");
    }
    if (widgetType == QLatin1StringView("AUTOCOMPLETE") || widgetType == QLatin1StringView("TABLE"))
        return pick("nFeedSingleSelectPicker", "nFeedMultiSelectPicker");
    if (widgetType == QLatin1StringView("READONLY"))
        return pick("readonlysingleselect", "readonly");
    // These widgets are single or multiple by nature, whatever the entry says.
    if (widgetType == QLatin1StringView("RADIO"))
        return QStringLiteral("nFeedsingleSelect");
    if (widgetType == QLatin1StringView("CHECKBOX"))
        return QStringLiteral("nFeedmultiSelect");
    return std::nullopt;
}

} // namespace

void CreateFunc::applyExtenderConditions(const QString &fieldId) { extenderConditions_.fieldChanged(fieldId); }

Json CreateFunc::mapNFeedWidgetType(const std::optional<Json> &configuration, const QString &fieldId,
                                    const QList<Json> &requestTypeFields, const Json &fieldRecord)
{
    if (!configuration || !configuration->isArray() || configuration->size() == 0)
        return fieldRecord;
    std::optional<Json> entry;
    for (const Json &candidate : configuration->elements()) {
        if (candidate["customFieldId"].string() == fieldId) {
            entry = candidate;
            break;
        }
    }
    if (!entry)
        return fieldRecord;
    Json mapped = fieldRecord;
    if (!(*entry)["errorMessage"].isString()) {
        for (const Json &field : requestTypeFields) {
            if (field["fieldId"].string() != fieldId)
                continue;
            const Json custom = field["jiraSchema"]["custom"];
            mapped.set("requestTypeFieldsType", custom.isString() ? custom : Json());
            break;
        }
    }
    mapped.set("nFeedData", *entry);
    const Json widget = (*entry)["widgetConfiguration"];
    const std::optional<QString> widgetType = widget.isObject() ? widget["widgetType"].string() : std::nullopt;
    if (!widgetType)
        return mapped;
    // An "isMultiple" that is no Boolean is taken as a single choice.
    const bool multiple = (*entry)["isMultiple"].boolean().value_or(false);
    if (const std::optional<QString> kind = nFeedKind(*widgetType, widget, multiple))
        mapped.set("fieldType", Json(*kind));
    return mapped;
}

CreateFunc::Record CreateFunc::createInsightFieldView(const Json &entry, const Json &field, const Json &fields)
{
    const QString fieldId = field["fieldId"].stringValue();
    // Only a stated false makes a single picker; anything else may hold several objects.
    const bool single = entry["multiple"].boolean() == false || entry["multi"].boolean() == false;
    Json definition = field;
    definition.set("insight", entry);

    FieldViewMakers::Request request;
    request.view = single ? QStringLiteral("insightSingleUserPicker") : QStringLiteral("insightMultiUserPicker");
    request.kind = QStringLiteral("text");
    request.fieldId = fieldId;
    request.field = definition;
    request.required = field["required"].boolean().value_or(false);
    if (valuesAssignedByUser.isObject()) {
        const Json kept = valuesAssignedByUser[fieldId];
        if (single ? kept.isObject() : kept.isArray())
            request.kept = kept;
    }
    auto record = std::dynamic_pointer_cast<InsightFieldRecord>(viewMakers->make(request));
    if (!record) {
        record = std::make_shared<InsightFieldRecord>(fieldId, definition, request.kind, !single);
        record->setRequired(request.required);
    }
    record->insightData = entry;
    record->userAssignedData = request.kept;

    const bool reference = entry["reference"].boolean() == true;
    Json parents;
    if (reference) {
        if (const std::optional<QString> number = wholeNumberText(entry["parentCustomFieldId"]))
            parents = Json(*number);
        else
            qCWarning(lcFormEngine) << "asset-object field" << fieldId << "references a field without its number";
    }
    insightViews.insert(fieldId, Json::object()
                                     .set("fieldViewType", Json("select"))
                                     .set("fieldId", Json(record->id()))
                                     .set("parents", parents));

    QPointer<CreateFunc> engine(this);
    if (single) {
        record->installSelection([engine, fieldId](const Json &value) {
            if (!engine)
                return;
            engine->storeInsightValue(value.isObject() ? std::optional(UsersSelectionHandler::userRecordFromJson(value))
                                                       : std::nullopt,
                                      fieldId);
        });
    } else {
        record->installSelection([engine, fieldId](const Json &value) {
            if (!engine)
                return;
            QList<UserPickerDataHolder> objects;
            if (value.isArray())
                for (const Json &object : value.elements())
                    if (object.isObject())
                        objects.append(UsersSelectionHandler::userRecordFromJson(object));
            engine->storeInsightValues(objects, fieldId);
        });
    }
    // A referencing field has no default of its own: its objects depend on the parent.
    if (!reference)
        record->applyDefaultValue();
    InsightFieldRecord *raw = record.get();
    record->action = [engine, raw, reference, entry](bool) {
        if (engine)
            engine->prepareInsightSearch(raw, reference, entry);
    };
    applyInitialServerDependencies(record, fields);
    return record;
}

void CreateFunc::storeInsightValue(const std::optional<UserPickerDataHolder> &object, const QString &fieldId)
{
    // The site takes an object by its key: one without a key cannot be sent.
    if (!object || !object->Id || !object->anyObject) {
        forgetFieldValue(fieldId);
        scheduleDependencies(fieldId, {});
        return;
    }
    const QString key = *object->anyObject;
    dictionary.set(fieldId, Json::array().append(Json::object().set("key", Json(key))));
    if (paramArrayWithWebApi.isObject())
        paramArrayWithWebApi.set(fieldId, Json(key));
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.set(fieldId, UsersSelectionHandler::userRecordJson(*object));
    nFeedStringFieldsValues.set(fieldId, textList({key}));
    scheduleDependencies(fieldId, {key});
}

void CreateFunc::storeInsightValues(const QList<UserPickerDataHolder> &objects, const QString &fieldId)
{
    QStringList keys;
    Json rest = Json::array();
    for (const UserPickerDataHolder &object : objects) {
        if (!object.Id || !object.anyObject)
            continue;
        keys.append(*object.anyObject);
        rest.append(Json::object().set("key", Json(*object.anyObject)));
    }
    if (keys.isEmpty()) {
        forgetFieldValue(fieldId);
        scheduleDependencies(fieldId, {});
        return;
    }
    Json kept = Json::array();
    for (const UserPickerDataHolder &object : objects)
        kept.append(UsersSelectionHandler::userRecordJson(object));
    dictionary.set(fieldId, rest);
    if (paramArrayWithWebApi.isObject())
        paramArrayWithWebApi.set(fieldId, Json(keys.join(u',')));
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.set(fieldId, kept);
    nFeedStringFieldsValues.set(fieldId, textList(keys));
    scheduleDependencies(fieldId, keys);
}

void CreateFunc::scheduleDependencies(const QString &fieldId, const QStringList &optionIds)
{
    // The picker's own work on the choice finishes first; each change gets its own run.
    constexpr qint64 delayMs = 200;
    const auto run = [this, fieldId, optionIds] { runDependencies(fieldId, optionIds); };
    if (platform::Clock *clock = platform::Services::current().clock)
        clock->singleShot(delayMs, this, run);
    else
        QTimer::singleShot(delayMs, this, run);
}

void CreateFunc::runDependencies(const QString &fieldId, const QStringList &optionIds)
{
    refreshNFeedChildren(fieldId);
    resetInsightChildren(fieldId);
    applyDynamicFormRules(fieldId, optionIds);
}

void CreateFunc::prepareInsightSearch(InsightFieldRecord *record, bool reference, const Json &configuration)
{
    if (!record)
        return;
    collectInsightRequestFields();
    if (record->insightData.isObject()) {
        Json values = Json::array();
        for (const Json &value : paramArrayForInsight)
            values.append(value);
        record->insightData.set("customFieldRequestFields", values);
    }
    std::optional<QString> parentValue;
    if (reference && paramArrayWithWebApi.isObject() && paramArrayWithWebApi.size() > 0) {
        if (const std::optional<QString> number = wholeNumberText(configuration["parentCustomFieldId"])) {
            // The parent is the field of exactly that number, not any field whose id holds it.
            const QString parentId = customFieldPrefix + *number;
            if (paramArrayWithWebApi.contains(parentId)) {
                const Json value = paramArrayWithWebApi[parentId];
                if (value.isString()) {
                    parentValue = value.stringValue();
                } else if (value.isArray()) {
                    QStringList texts;
                    bool allTexts = true;
                    for (const Json &element : value.elements()) {
                        allTexts = allTexts && element.isString();
                        texts.append(element.stringValue());
                    }
                    if (allTexts)
                        parentValue = texts.join(u',');
                }
            }
        }
    }
    record->searchObjects(parentValue);
}

void CreateFunc::collectInsightRequestFields()
{
    paramArrayForInsight.clear();
    if (!paramArrayWithWebApi.isObject())
        return;
    for (const auto &[key, value] : paramArrayWithWebApi.members()) {
        if (value.isString()) {
            paramArrayForInsight.append(Json::object().set("fieldId", Json(key)).set("value", value));
            continue;
        }
        if (!value.isArray() || value.size() == 0)
            continue;
        QStringList texts;
        bool allTexts = true;
        for (const Json &element : value.elements()) {
            allTexts = allTexts && element.isString();
            texts.append(element.stringValue());
        }
        if (allTexts)
            paramArrayForInsight.append(Json::object().set("fieldId", Json(key)).set("value", Json(texts.join(u','))));
    }
}

// ---- The field view factory ----

namespace {

QString customType(const char *name)
{
    return QStringLiteral("com.atlassian.jira.plugin.system.customfieldtypes:") + QLatin1StringView(name);
}

bool oneOf(const QString &kind, std::initializer_list<QString> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A list with an element, or an object with a key.
bool hasElement(const Json &json) { return (json.isArray() || json.isObject()) && json.size() > 0; }

// How a view keeps what the user gave it before.
enum class KeptType { None, List, Object, Text };

// The view's kept value, when the kept-values map holds one of its type.
std::optional<Json> keptValue(const Json &kept, const QString &fieldId, KeptType type)
{
    if (type == KeptType::None || !kept.isObject() || !kept.contains(fieldId))
        return std::nullopt;
    const Json value = kept[fieldId];
    const bool fits = (type == KeptType::List && value.isArray()) || (type == KeptType::Object && value.isObject())
                      || (type == KeptType::Text && value.isString());
    return fits ? std::optional<Json>(value) : std::nullopt;
}

// A truth value the field should carry; a missing one is taken as false, with a warning.
bool expectedFlag(const Json &value, const char *what, const QString &fieldId)
{
    if (const auto flag = value.boolean())
        return *flag;
    qCWarning(lcFormEngine) << "field" << fieldId << "carries no" << what << "flag; taken as false";
    return false;
}

// The "fieldViewType" tag of a data-feed registration, by kind literal.
QString nFeedTag(const QString &kind)
{
    if (kind == QLatin1StringView("nFeedsingleSelect"))
        return QStringLiteral("select");
    if (kind == QLatin1StringView("nFeedmultiSelect") || kind == QLatin1StringView("nFeedColumnsSingleSelect"))
        return QStringLiteral("multiselect");
    if (kind == QLatin1StringView("nFeedColumnsMultiSelect"))
        return QStringLiteral("nFeedColumnsSingleSelect");
    return kind;
}

} // namespace

CreateFunc::Record CreateFunc::createFieldView(const FieldViewArguments &a)
{
    const QString &kind = a.fieldType;
    const Json &field = a.field;
    FieldViewMakers::Request request;
    request.kind = kind;
    request.fieldId = a.fieldId;
    request.fieldIndex = a.fieldIndex;
    request.field = field;
    request.mainController = a.mainController;
    SelectionHandler::Capture capture{this, a.fieldId, kind, a.isExtenderForm, a.bundleView, nullptr};

    const auto emptyRecord = [] { return std::make_shared<FieldRecord>(); };
    // The record is built, its handler installed (which records its initial value), then
    // the open action and the server rules' first decision follow in the row's order.
    enum class Action { None, PopUp, PickerOpen, NFeedOptions };
    const auto build = [&](const QString &view, KeptType keptType, Action action, bool checkFirst,
                           bool check, bool numberOfTextField = false) -> Record {
        request.view = view;
        request.kept = keptValue(valuesAssignedByUser, a.fieldId, keptType);
        Record record = viewMakers->make(request);
        capture.view = record.get();
        SelectionHandlerFactory::install(*record, kind, capture, field, numberOfTextField);
        if (check && checkFirst)
            applyInitialServerDependencies(record, a.fields);
        FieldRecord *raw = record.get();
        switch (action) {
        case Action::None:
            break;
        case Action::PopUp:
            record->action = [raw](bool) { raw->presentOptionsPopUp(); };
            break;
        case Action::PickerOpen: {
            auto opener = std::make_shared<PickerOpenHandler>(
                this, kind, [raw](const Json &values) { raw->allFieldsValue = values; },
                [raw] { raw->presentOptionsPopUp(); });
            record->action = [opener](bool flag) { opener->open(flag); };
            break;
        }
        case Action::NFeedOptions: {
            QPointer<CreateFunc> engine(this);
            record->action = [engine, raw](bool) {
                if (engine)
                    engine->loadNFeedOptions(engine->fieldView(raw->id()));
            };
            break;
        }
        }
        if (check && !checkFirst)
            applyInitialServerDependencies(record, a.fields);
        return record;
    };
    const auto textSettings = [&](bool withFallbacks) {
        request.description = field["descriptionHtml"].string();
        request.required = expectedFlag(field["required"], "required", a.fieldId);
        request.displayed = field["displayed"].boolean();
        request.title = field["label"].string().value_or(field["name"].string().value_or(QString()));
        request.defaultObject = field["defaultObject"].string();
        if (!request.defaultObject && withFallbacks)
            request.defaultObject = field["defaultValue"]["value"].string();
        request.validations.clear();
        if (withFallbacks && field["validations"].isArray())
            request.validations = field["validations"].elements();
        request.isUrl = withFallbacks && kind == customType("url");
    };

    if (oneOf(kind, {QStringLiteral("multiselect"), customType("multiselect"), QStringLiteral("components")}))
        return build(QStringLiteral("multiSelect"), KeptType::List, Action::PopUp, true, true);
    if (oneOf(kind, {QStringLiteral("select"), customType("select"), QStringLiteral("priority")}))
        return build(QStringLiteral("singleSelect"), KeptType::Object, Action::PopUp, true, true);
    if (kind == QLatin1StringView("organisationpicker") && a.userOrganisations.isArray()
        && a.userOrganisations.size() > 0) {
        Json copy = field;
        copy.set("userOrganisations", a.userOrganisations);
        request.field = copy;
        request.organisation = true;
        return build(QStringLiteral("singleSelect"), KeptType::Object, Action::PopUp, true, true);
    }
    const bool assetObject = kind == QLatin1StringView("cmdbobjectpicker");
    const bool severalObjects =
        assetObject && expectedFlag(field["portalFieldConfiguration"]["isMulti"], "isMulti", a.fieldId);
    if (kind == QLatin1StringView("multiuserpicker") || (assetObject && severalObjects)
        || kind == customType("multiuserpicker"))
        return build(QStringLiteral("userPicker"), KeptType::List, Action::PickerOpen, false, true);
    if (kind == QLatin1StringView("userpicker") || (assetObject && !severalObjects)
        || kind == customType("userpicker"))
        return build(QStringLiteral("singleUserPicker"), KeptType::Object, Action::PickerOpen, false, true);
    if (oneOf(kind, {QStringLiteral("labelpicker"), QStringLiteral("labels"), customType("labels")})) {
        request.projectId = a.projectId;
        request.portalId = a.portalId;
        request.requestTypeId = a.requestTypeId;
        return build(QStringLiteral("labelPicker"), KeptType::List, Action::None, false, true);
    }
    if (oneOf(kind, {QStringLiteral("checkbox"), customType("multicheckboxes")}))
        return build(QStringLiteral("checkBox"), KeptType::List, Action::None, false, true);
    if (oneOf(kind, {QStringLiteral("radio"), customType("radiobuttons")}))
        return build(QStringLiteral("radioBox"), KeptType::Object, Action::None, false, true);
    if (oneOf(kind, {QStringLiteral("date"), QStringLiteral("datetime"), QStringLiteral("duedate"),
                     customType("datepicker"), QStringLiteral("datepicker"), customType("datetime"),
                     QStringLiteral("datetimepicker")})) {
        Json copy = field;
        copy.set("fieldType", kind);
        request.field = copy;
        request.projectId = a.projectId;
        return build(QStringLiteral("datePicker"), KeptType::Text, Action::None, false, true);
    }
    if (kind == QLatin1StringView("reporter")) {
        request.reporter = true;
        return build(QStringLiteral("singleUserPicker"), KeptType::Object, Action::PopUp, false, true);
    }
    if (oneOf(kind, {QStringLiteral("cascadingselect"), customType("cascadingselect")}))
        return build(QStringLiteral("cascadingPicker"), KeptType::List, Action::None, false, true);
    if (oneOf(kind, {QStringLiteral("summary"), QStringLiteral("environment"), customType("url"),
                     customType("textfield"), QStringLiteral("input")})) {
        textSettings(true);
        return build(QStringLiteral("textFieldView"), KeptType::Text, Action::None, false, true);
    }
    if (oneOf(kind, {QStringLiteral("textarea"), QStringLiteral("description"), customType("textarea")})) {
        textSettings(true);
        return build(QStringLiteral("textViewView"), KeptType::Text, Action::None, false, true);
    }
    if (kind == QLatin1StringView("attachment")) {
        request.view = QStringLiteral("attachment");
        request.required = expectedFlag(field["required"], "required", a.fieldId);
        request.title = field["label"].string().value_or(
            field["name"].string().value_or(QString()));
        request.description = field["descriptionHtml"].string().value_or(QString());
        request.validations = field["validations"].isArray() ? field["validations"].elements() : QList<Json>();
        Record record = viewMakers->make(request);
        if (auto *attachment = qobject_cast<AttachmentFieldRecord *>(record.get())) {
            attachment->isDynamicCloud = a.isExtenderForm;
            attachment->addAttachmentButtonTitle = request.title;
        }
        record->validations = Json::array();
        for (const Json &rule : request.validations)
            record->validations.append(rule);
        capture.view = record.get();
        if (a.bundleView) {
            // A bundle's attachment sub-field belongs to its row, which places it; the form's
            // own attachment field stays the form's, and the row's ids go to its element.
            SelectionHandlerFactory::install(*record, kind, capture, field);
            return record;
        }
        attachmentView = record;
        applyInitialServerDependencies(record, a.fields);
        SelectionHandlerFactory::install(*record, kind, capture, field);
        stackView->append(record);
        return emptyRecord();
    }
    const bool nFeed = oneOf(kind, {QStringLiteral("readonly"), QStringLiteral("readonlysingleselect"),
                                    QStringLiteral("nFeedMultiSelectPicker"), QStringLiteral("nFeedSingleSelectPicker"),
                                    QStringLiteral("nFeedsingleSelect"), QStringLiteral("nFeedmultiSelect"),
                                    QStringLiteral("nFeedColumnsSingleSelect"),
                                    QStringLiteral("nFeedColumnsMultiSelect")});
    if (nFeed) {
        const bool columns = kind.startsWith(QLatin1StringView("nFeedColumns"));
        const bool readOnly = kind.startsWith(QLatin1StringView("readonly"));
        const bool multiple = kind == QLatin1StringView("nFeedMultiSelectPicker")
                              || kind == QLatin1StringView("nFeedmultiSelect");
        QString view;
        if (kind == QLatin1StringView("readonly"))
            view = QStringLiteral("readOnlyField");
        else if (kind == QLatin1StringView("readonlysingleselect"))
            view = QStringLiteral("readOnlySingleSelectField");
        else if (kind == QLatin1StringView("nFeedMultiSelectPicker"))
            view = QStringLiteral("nFeedAutoCompleteAndtableViewMultiSelectField");
        else if (kind == QLatin1StringView("nFeedSingleSelectPicker"))
            view = QStringLiteral("nFeedAutoCompleteAndtableViewSingleSelectField");
        else if (kind == QLatin1StringView("nFeedsingleSelect"))
            view = QStringLiteral("singleSelectnFeed");
        else if (kind == QLatin1StringView("nFeedmultiSelect"))
            view = QStringLiteral("multiSelectnFeed");
        else
            view = QStringLiteral("nFeedMultiColumnsSingleSelectView");
        const KeptType keptType = (columns || readOnly) ? KeptType::None
                                  : multiple            ? KeptType::List
                                                        : KeptType::Object;
        Record record = build(view, keptType, columns ? Action::None : Action::NFeedOptions, false, false);
        const Json parents =
            field["nFeedData"]["directParentIds"].isArray() ? field["nFeedData"]["directParentIds"] : Json::array();
        const Json customFieldId = field["nFeedData"]["customFieldId"];
        if (!customFieldId.isString())
            qCWarning(lcFormEngine) << "data-feed field" << a.fieldId << "carries no custom field id";
        Json registration = Json::object();
        registration.set("fieldViewType", nFeedTag(kind));
        registration.set("fieldId", record->id());
        registration.set("parents", parents);
        nFeedViews.insert(customFieldId.asText(), registration);
        if (parents.size() == 0)
            record->nFeedOptionApiWithNFeedStringFieldsValues(
                columns ? std::optional<Json>(nFeedStringFieldsValues) : std::nullopt, [](bool) {});
        return record;
    }
    if (oneOf(kind, {customType("float"), QStringLiteral("number")})) {
        textSettings(true);
        return build(QStringLiteral("numberTextField"), KeptType::Text, Action::None, false, true);
    }
    if (kind == QLatin1StringView("text")) {
        const Json entries = a.insightConfiguration["customFieldEntries"];
        const Json restFields = a.requestTypeFieldsResponse["requestTypeFields"];
        if (hasElement(a.insightConfiguration) && entries.isArray() && entries.size() > 0
            && hasElement(a.requestTypeFieldsResponse) && restFields.isArray() && restFields.size() > 0) {
            const QList<Json> restEntries = requestTypeFieldEntries(restFields, a.fieldId);
            if (!restEntries.isEmpty() && restEntries.first()["jiraSchema"]["customId"].integer()) {
                const QList<Json> matching = insightEntriesMatchingRequestTypeField(entries, restEntries.first());
                if (!matching.isEmpty())
                    return createInsightFieldView(matching.first(), field, a.fields);
            }
        }
        if (hasElement(a.insightConfiguration) && entries.isArray() && entries.size() > 0
            && a.fieldId.contains(QLatin1StringView("customfield_"))) {
            const QList<Json> matching = insightEntriesMatchingFieldId(entries, a.fieldId);
            if (!matching.isEmpty())
                return createInsightFieldView(matching.first(), field, a.fields);
        }
        if (!restFields.isArray())
            return emptyRecord();
        const QList<Json> restEntries = requestTypeFieldEntries(restFields, a.fieldId);
        if (restEntries.isEmpty())
            return emptyRecord();
        const bool number = restEntries.first()["jiraSchema"]["type"].string() == QStringLiteral("number");
        textSettings(false);
        return build(number ? QStringLiteral("numberTextField") : QStringLiteral("textFieldView"), KeptType::Text,
                     Action::None, false, true, number);
    }
    return emptyRecord();
}

// ---- The system fields of an edit form ----

namespace {

void installEdit(CreateFunc *engine, FieldRecord &record, const QString &fieldId, EditSelectionHandler::Row row)
{
    SelectionHandler::Capture capture;
    capture.engine = engine;
    capture.fieldId = fieldId;
    capture.fieldType = fieldId;
    capture.view = &record;
    SelectionHandler::install(std::make_shared<EditSelectionHandler>(row, capture), record);
}

void installPopUp(FieldRecord &record)
{
    FieldRecord *raw = &record;
    record.action = [raw](bool) { raw->presentOptionsPopUp(); };
}

} // namespace

CreateFunc::Record CreateFunc::createSystemFieldView(platform::ViewController *mainController, const Json &configuration,
                                                     const QString &projectId, const QString &portalId,
                                                     const QString &requestTypeId, const Json &currentValue,
                                                     const std::optional<Json> &editMetadata, const Json &fields)
{
    const QString fieldId = configuration["id"].stringValue();
    if (fieldId == QLatin1StringView("summary") || fieldId == QLatin1StringView("description"))
        return createSystemTextFieldView(configuration, currentValue);

    std::optional<Json> definition;
    if (editMetadata && editMetadata->isArray()) {
        for (const Json &candidate : editMetadata->elements()) {
            if (candidate["fieldId"] == configuration["id"]) {
                definition = candidate;
                break;
            }
        }
    }
    if (!definition)
        return std::make_shared<FieldRecord>();
    Json copy = *definition;
    using Row = EditSelectionHandler::Row;
    FieldViewMakers::Request request;
    request.kind = fieldId;
    request.fieldId = fieldId;
    request.mainController = mainController;
    request.isEdit = true;
    request.projectId = projectId;
    request.portalId = portalId;
    request.requestTypeId = requestTypeId;
    const auto make = [&](const QString &view) {
        request.view = view;
        request.field = copy;
        return viewMakers->make(request);
    };
    if (fieldId == QLatin1StringView("components")) {
        copy.set("defaultValue", currentValue);
        Record record = make(QStringLiteral("multiSelect"));
        installEdit(this, *record, fieldId, Row::Components);
        installPopUp(*record);
        return record;
    }
    if (fieldId == QLatin1StringView("priority"))
        return createPriorityFieldView(copy, currentValue, fieldId, fields, mainController);
    if (fieldId == QLatin1StringView("reporter")) {
        copy.set("defaultValue", currentValue);
        Record record = make(QStringLiteral("singleUserPicker"));
        installEdit(this, *record, fieldId, Row::Reporter);
        installPopUp(*record);
        return record;
    }
    if (fieldId == QLatin1StringView("labels")) {
        copy.set("defaultList", currentValue);
        Record record = make(QStringLiteral("labelPicker"));
        installEdit(this, *record, fieldId, Row::Labels);
        return record;
    }
    if (fieldId == QLatin1StringView("duedate"))
        return createDueDateFieldView(copy, currentValue, projectId, fieldId, mainController);

    copy.set("defaultList", currentValue);
    if (valuesAssignedByUser.isObject() && valuesAssignedByUser[fieldId].isArray())
        request.kept = valuesAssignedByUser[fieldId];
    Record record = make(QStringLiteral("userPicker"));
    installEdit(this, *record, fieldId, Row::Users);
    FieldRecord *raw = record.get();
    QPointer<CreateFunc> engine(this);
    record->action = [engine, raw, fieldId, projectId, portalId, requestTypeId](bool) {
        Json context = Json::object();
        context.set("fieldId", Json(fieldId));
        context.set("projectId", Json(projectId));
        context.set("fieldConfigId", Json(fieldId));
        context.set("portalId", Json(portalId));
        context.set("requestTypeId", Json(requestTypeId));
        if (engine && engine->paramArrayWithWebApi.isObject())
            context.set("allFieldsValue", engine->paramArrayWithWebApi);
        raw->allFieldsValue = context;
        raw->presentOptionsPopUp();
    };
    return record;
}

CreateFunc::Record CreateFunc::createSystemTextFieldView(const Json &configuration, const Json &value)
{
    FieldViewMakers::Request request;
    request.view = QStringLiteral("textFieldView");
    request.fieldId = configuration["id"].stringValue();
    request.kind = request.fieldId;
    request.field = configuration;
    request.description = configuration["descriptionHtml"].string().value_or(QString());
    request.required = configuration["required"].boolean().value_or(false);
    request.displayed = configuration["displayed"].boolean().value_or(true);
    request.title = configuration["label"].string().value_or(
        configuration["name"].string().value_or(configuration["id"].string().value_or(QString())));
    request.defaultObject = value.string();
    Record record = viewMakers->make(request);
    installEdit(this, *record, request.fieldId, EditSelectionHandler::Row::Text);
    return record;
}

CreateFunc::Record CreateFunc::createPriorityFieldView(Json definition, const Json &value, const QString &fieldId,
                                                       const Json &fields, platform::ViewController *mainController)
{
    QString label;
    if (fields.isArray()) {
        for (const Json &entry : fields.elements()) {
            if (entry["fieldId"].string() != fieldId)
                continue;
            // Only the first entry of the field is read.
            if (const auto current = value.string()) {
                for (const Json &option : entry["values"].elements()) {
                    if (option["value"].string() == *current) {
                        label = option["label"].stringValue();
                        break;
                    }
                }
            }
            break;
        }
    }
    Json defaultValue = Json::object();
    defaultValue.set("id", value);
    defaultValue.set("label", Json(label));
    definition.set("defaultValue", defaultValue);
    FieldViewMakers::Request request;
    request.view = QStringLiteral("singleSelect");
    request.kind = fieldId;
    request.fieldId = fieldId;
    request.field = definition;
    request.mainController = mainController;
    request.isEdit = true;
    Record record = viewMakers->make(request);
    installEdit(this, *record, fieldId, EditSelectionHandler::Row::Priority);
    installPopUp(*record);
    return record;
}

CreateFunc::Record CreateFunc::createDueDateFieldView(Json definition, const Json &value, const QString &projectId,
                                                      const QString &fieldId, platform::ViewController *mainController)
{
    // Only a whole number of milliseconds is a date; anything else (no due date at all)
    // leaves the record without a default instead of opening on the current moment.
    if (value.integer())
        definition.set("defaultObject", value);
    else
        definition.remove(QStringLiteral("defaultObject"));
    FieldViewMakers::Request request;
    request.view = QStringLiteral("datePicker");
    request.kind = fieldId;
    request.fieldId = fieldId;
    request.field = definition;
    request.projectId = projectId;
    request.mainController = mainController;
    request.isEdit = true;
    Record record = viewMakers->make(request);
    installEdit(this, *record, fieldId, EditSelectionHandler::Row::DueDate);
    return record;
}
