#include "form/engine/CreateFunc.h"

#include "site/CoreDataStack.h"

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
      entityInfo(CoreDataStack().fetchOrCreate<UserInfo>())
{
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
    applyServerDynamicDependencies(fieldId, values);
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
    applyServerDynamicDependencies(fieldId, {value});
}

void CreateFunc::storeTextValue(const QString &text, const QString &fieldId)
{
    dictionary.set(fieldId, Json(text));
    if (paramArrayWithWebApi.isObject())
        paramArrayWithWebApi.set(fieldId, Json(text));
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.set(fieldId, Json(text));
    nFeedStringFieldsValues.set(fieldId, textList({text}));
    applyServerDynamicDependencies(fieldId, {text});
}

void CreateFunc::clearFieldValue(const QString &fieldId)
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
    applyServerDynamicDependencies(fieldId, {});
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
    if (kind == QLatin1StringView("multiselect") || kind == QLatin1StringView("checkbox"))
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
    for (auto it = nFeedViews.cbegin(); it != nFeedViews.cend(); ++it) {
        if (!it.value())
            continue;
        const QList<Json> parents = (*it.value())["parents"].elements();
        const bool dependant = std::any_of(parents.begin(), parents.end(), [&](const Json &parent) {
            return parent.string() == fieldId;
        });
        if (dependant)
            fieldView((*it.value())["fieldId"])->resetNFeedValues();
    }
}

void CreateFunc::markUnreadableValue(const QString &fieldId, const QString &message)
{
    if (!unreadableValues_.contains(fieldId))
        unreadableValues_.append(fieldId);
    fieldView(fieldId)->setValueError(message);
}

void CreateFunc::clearUnreadableValue(const QString &fieldId)
{
    if (unreadableValues_.removeAll(fieldId) > 0)
        fieldView(fieldId)->setValueError({});
}

bool CreateFunc::hasUnreadableValues() const
{
    // A field the rules or conditions hide is not sent, so its text cannot stop the form.
    return std::any_of(unreadableValues_.begin(), unreadableValues_.end(), [this](const QString &id) {
        const Record record = stackView->find(id);
        return !record || !record->isHidden();
    });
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
        record->requiredField(true);
}

// ---- Steps the later parts of the engine provide ----

void CreateFunc::applyServerDynamicDependencies(const QString &fieldId, const QStringList &values)
{
    Q_UNUSED(fieldId)
    Q_UNUSED(values)
}

void CreateFunc::refreshNFeedDependants(const QString &fieldId) { Q_UNUSED(fieldId) }

void CreateFunc::openNFeedOptions(const Record &record) { Q_UNUSED(record) }

void CreateFunc::applyExtenderConditions() {}

Json CreateFunc::mapNFeedWidgetType(const std::optional<Json> &configuration, const QString &fieldId,
                                    const QList<Json> &requestTypeFields, const Json &fieldRecord)
{
    Q_UNUSED(configuration)
    Q_UNUSED(fieldId)
    Q_UNUSED(requestTypeFields)
    return fieldRecord;
}

CreateFunc::Record CreateFunc::createInsightFieldView(const Json &entry, const Json &field, const Json &fields)
{
    Q_UNUSED(entry)
    auto record = std::make_shared<FieldRecord>(field["fieldId"].stringValue(), field);
    applyInitialServerDependencies(record, fields);
    return record;
}
