// The form engine's values: the portal bodies' stores, the kept values a rebuilt record is
// given back, the extender value list and the bundle value tree.

#include "form/engine/CreateFunc.h"

#include "form/engine/FormJson.h"
#include "site/CoreDataStack.h"

using platform::Json;
using formjson::textList;

CreateFunc::CreateFunc(QObject *parent)
    : QObject(parent),
      stackView(new FieldRecordList(this)),
      entityInfo(CoreDataStack().fetchOrCreate<UserInfo>()),
      extenderConditions_(dynamicFieldCondition, *stackView)
{
    // A form built again judges nothing until its new records are all placed.
    connect(stackView, &FieldRecordList::cleared, this, [this] { extenderConditions_.stop(); });
    extenderConditions_.emptyRecord = [this](const Record &record) { emptyField(record); };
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
    markEmptiedByUser(fieldId);
    applyDynamicFormRules(fieldId, {});
}

void CreateFunc::emptyField(const Record &record)
{
    if (!record)
        return;
    const QString fieldId = record->id();
    record->resetView();
    if (fieldId.isEmpty())
        return;
    // Whatever the reset reported (a kind that falls back to its default) is not kept, and
    // the field stays as empty as it now shows through a reload.
    forgetFieldValue(fieldId);
    markEmptiedByUser(fieldId);
    clearExtenderFieldValue(nullptr, record->kind(), fieldId, true);
    applyDynamicFormRules(fieldId, {});
    // What the site computes for the field comes again, for when it shows once more.
    record->askForSiteValue();
    // The data-feed fields below it ask again for an empty parent, as on the user's clear.
    if (!nFeedChildren(fieldId).isEmpty())
        refreshNFeedChildren(fieldId);
}

void CreateFunc::markEmptiedByUser(const QString &fieldId)
{
    if (fieldId.isEmpty())
        return;
    emptiedFields_.insert(fieldId);
    if (valuesAssignedByUser.isObject())
        valuesAssignedByUser.remove(fieldId);
}

bool CreateFunc::isEmptiedByUser(const QString &fieldId) const
{
    // A value the field reported since (kept again) ends the emptied state.
    return emptiedFields_.contains(fieldId)
           && !(valuesAssignedByUser.isObject() && valuesAssignedByUser.contains(fieldId));
}

void CreateFunc::forgetEmptiedFields() { emptiedFields_.clear(); }

void CreateFunc::keepUnsentChoices()
{
    if (!valuesAssignedByUser.isObject())
        return;
    for (const Record &record : records()) {
        if (!record || record->id().isEmpty() || record->isHidden())
            continue;
        const std::optional<Json> choice = record->unsentChoice();
        if (!choice)
            continue;
        if (choice->isNull())
            valuesAssignedByUser.remove(record->id());
        else
            valuesAssignedByUser.set(record->id(), *choice);
    }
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
    const bool moved = nFeedParentMoved(fieldId);
    const QList<Json> children = nFeedChildren(fieldId);
    for (const Json &child : children)
        resetNFeedChild(fieldView(child["fieldId"]), moved);
}

bool CreateFunc::nFeedParentMoved(const QString &fieldId) const
{
    return nFeedStringFieldsValues[fieldId] != nFeedValuesAtBuild_[fieldId];
}

void CreateFunc::resetNFeedChild(const Record &child, bool parentMoved)
{
    if (!parentMoved) {
        child->resetNFeedValues();
        return;
    }
    child->forgetKeptNFeedValue();
    child->resetNFeedValues();
    // A record handed a choice has reported nothing yet: the form still holds that choice
    // from before it was rebuilt, and it goes with it.
    if (child->value().isNull()) {
        forgetFieldValue(child->id());
        removeMirrorFieldParameter(child->id());
    }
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
