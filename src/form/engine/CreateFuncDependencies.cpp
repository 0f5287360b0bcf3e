// The form engine's dependencies: the extender conditions and the add-ons' rules, the server
// dynamic-form rules, and the data-feed and asset-object fields that follow their parents.

#include "form/engine/CreateFunc.h"

#include "form/engine/BareInsightFieldRecord.h"
#include "form/engine/BundleFieldView.h"
#include "form/engine/ExtenderConditions.h"
#include "form/engine/FormEngineLog.h"
#include "form/engine/FormJson.h"
#include "form/engine/InsightFieldRecord.h"
#include "form/engine/UsersSelectionHandler.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "site/CommonExtenderPanel.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

using platform::Json;
using formjson::customFieldPrefix;
using formjson::textList;
using formjson::wholeNumberText;

namespace {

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

// A list of texts joined with ","; nothing for anything else, or a list holding other values.
std::optional<QString> joinedTexts(const Json &list)
{
    if (!list.isArray())
        return std::nullopt;
    QStringList texts;
    for (const Json &element : list.elements()) {
        if (!element.isString())
            return std::nullopt;
        texts.append(element.stringValue());
    }
    return texts.join(u',');
}

} // namespace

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

bool CreateFunc::requiredByOtherParents(const QList<Json> &rules, const QString &fieldId) const
{
    return std::any_of(rules.begin(), rules.end(), [&](const Json &rule) {
        const std::optional<QString> parent = rule["parentFieldDependentID"].string();
        if (!parent || *parent == fieldId || !rule["isRequired"].boolean().value_or(false))
            return false;
        const std::optional<bool> holds = holdsOption(nFeedStringFieldsValues[*parent], rule["optionId"]);
        return holds && *holds;
    });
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
                    // The rules that match now decide, an optional one as well: what an
                    // earlier option of this field required is no longer asked for, unless
                    // another field's choice requires it.
                    const bool requiredNow = ruleRequired || requiredByOtherParents(rules, fieldId);
                    if (requiredNow && !wasRequired)
                        dynamicRequiredFieldsIDServer.append(dependent);
                    else if (!requiredNow)
                        dynamicRequiredFieldsIDServer.removeAll(dependent);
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
        // Hidden before it is emptied: emptying runs these rules again, and a field still
        // shown would be emptied again without end.
        const bool wasShown = !view->isHidden();
        view->setHidden(true);
        if (wasShown) {
            // The attachment field keeps its files when it goes; it only stops being required.
            const bool attachment = view == attachmentView || view->kind() == QLatin1StringView("attachment");
            if (attachment)
                sendRequiredMark(view, dependent, false);
            else
                emptyField(view);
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
    const bool moved = nFeedParentMoved(fieldId);
    // A copy: a child's answer may arrive while the form changes.
    const QList<Json> children = nFeedChildren(fieldId);
    for (const Json &child : children) {
        const Record view = fieldView(child["fieldId"]);
        resetNFeedChild(view, moved);
        view->nFeedOptionApiWithNFeedStringFieldsValues(nFeedStringFieldsValues, [](bool) {});
    }
}

void CreateFunc::resetInsightChildren(const QString &fieldId)
{
    const QList<Json> children = insightChildren(fieldId);
    for (const Json &child : children) {
        // Set back to what was handed over before the form was rebuilt, else empty; a reset
        // reports nothing, so the form takes what the child now shows through its handler.
        const Record view = fieldView(child["fieldId"]);
        view->resetView();
        if (view->selection)
            view->selection(view->value());
    }
}

void CreateFunc::loadNFeedOptions(const Record &record)
{
    // A tap opens the row's list with the form's data-feed values, as a picker opens; the
    // row's options follow its parents already, so asking for them again here would only
    // pull what the row shows.
    if (!record)
        return;
    record->allFieldsValue = nFeedStringFieldsValues;
    record->presentOptionsPopUp();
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
        // The items are made as the factory's data-feed kinds of the same literals.
        record->fieldKind = request.kind;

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
        markEmptiedByUser(itemId);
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
    Record record = viewMakers->make(request);
    auto *insight = dynamic_cast<InsightFieldRecord *>(record.get());
    if (!insight) {
        auto bare = std::make_shared<BareInsightFieldRecord>(fieldId, definition, request.kind, !single);
        bare->setRequired(request.required);
        insight = bare.get();
        record = bare;
    }
    insight->insightData = entry;
    insight->userAssignedData = request.kept;
    record->fieldKind = single ? QStringLiteral("insightSingleObject") : QStringLiteral("insightMultiObject");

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
    // A referencing field has no default of its own: its objects depend on the parent. One
    // the user or a rule emptied is built empty, its default neither shown nor asked for.
    if (!reference && !isEmptiedByUser(fieldId))
        insight->applyDefaultValue();
    // The parent is built again with the value these objects were chosen under, so they
    // show at once; spent here, they cannot come back when the parent really moves.
    if (reference && request.kept) {
        insight->applyDefaultValue();
        insight->userAssignedData.reset();
    }
    // The record holds the action, so the pointer lives as long as the action can run.
    record->action = [engine, insight, reference, entry](bool) {
        if (engine)
            engine->prepareInsightSearch(insight, reference, entry);
    };
    applyInitialServerDependencies(record, fields);
    // Hidden from the start, it sends no default.
    if (record->isHidden())
        emptyField(record);
    return record;
}

void CreateFunc::storeInsightValue(const std::optional<UserPickerDataHolder> &object, const QString &fieldId)
{
    // A list closed on the object it opened with changes nothing, so the objects chosen
    // under it stay.
    const Json before = nFeedStringFieldsValues[fieldId];
    // The site takes an object by its key: one without a key cannot be sent.
    if (!object || !object->Id || !object->anyObject) {
        forgetFieldValue(fieldId);
        markEmptiedByUser(fieldId);
        if (!before.isNull())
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
    if (nFeedStringFieldsValues[fieldId] != before)
        scheduleDependencies(fieldId, {key});
}

void CreateFunc::storeInsightValues(const QList<UserPickerDataHolder> &objects, const QString &fieldId)
{
    // As for one object: the same objects taken again change nothing below them.
    const Json before = nFeedStringFieldsValues[fieldId];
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
        // A form built afresh (a pull) would otherwise fill the field with its defaults
        // again, taking back the objects the user removed.
        markEmptiedByUser(fieldId);
        if (!before.isNull())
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
    if (nFeedStringFieldsValues[fieldId] != before)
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
                if (value.isString())
                    parentValue = value.stringValue();
                else
                    parentValue = joinedTexts(value);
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
        if (const std::optional<QString> joined = joinedTexts(value))
            paramArrayForInsight.append(Json::object().set("fieldId", Json(key)).set("value", Json(*joined)));
    }
}
