// The form engine's submission: both request bodies completed and checked, the add-ons'
// request properties and the attachment ids.

#include "form/engine/CreateFunc.h"

#include "form/engine/AttachmentFieldRecord.h"
#include "form/engine/BundleFieldView.h"

using platform::Json;

// ---- Submitting ----

namespace {

Json createFuncSubmissionListOf(const QList<Json> &elements)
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
    // The one place the bodies are taken from the values: a field the form holds only
    // hidden sends nothing on either road, whatever its kind kept.
    const QSet<QString> hidden = hiddenFieldIds();
    Json fieldValues = dictionary;
    for (const QString &fieldId : hidden) {
        fieldValues.remove(fieldId);
        paramArrayWithWebApi.remove(fieldId);
    }
    paramArray.set(isEdit ? "fields" : "requestFieldValues", fieldValues);

    bool valid = true;
    if (entityInfo->url && Common::isCloudSite(*entityInfo->url)) {
        addCloudAddonProperties();
        valid = checkShownFields();
    } else {
        // The attachment field's files travel as "filetoconvert", not under its own id: its
        // uploaded files are its value.
        QString attachmentFieldId;
        for (const Record &record : stackView->records()) {
            if (qobject_cast<AttachmentFieldRecord *>(record.get())) {
                attachmentFieldId = record->id();
                break;
            }
        }
        const Json files = paramArrayWithWebApi["filetoconvert"];
        const bool filesGo = files.isArray() && files.size() > 0;
        for (const QString &fieldId : dynamicRequiredFieldsIDServer) {
            if (!paramArrayWithWebApi.contains(fieldId) && !(filesGo && fieldId == attachmentFieldId)) {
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

QSet<QString> CreateFunc::hiddenFieldIds() const
{
    QSet<QString> hidden;
    QSet<QString> shown;
    for (const Record &record : stackView->records()) {
        const QString id = record->id();
        if (id.isEmpty())
            continue;
        (record->isHidden() ? hidden : shown).insert(id);
    }
    return hidden - shown;
}

void CreateFunc::addCloudAddonProperties()
{
    if (!paramArrayWithWebApi.isObject())
        paramArrayWithWebApi = Json::object();
    paramArrayWithWebApi.remove(QStringLiteral("requestProperties"));
    // Each property is a JSON text of its own: the add-ons read it back as JSON.
    Json properties = Json::object();
    const QSet<QString> hidden = hiddenFieldIds();
    const auto shownEntries = [&hidden](const QList<Json> &entries, const char *idKey) {
        QList<Json> shown;
        for (const Json &entry : entries)
            if (!hidden.contains(entry[idKey].stringValue()))
                shown.append(entry);
        return shown;
    };
    const QList<Json> items = shownEntries(nFeedParameters, "itemId");
    const QList<Json> extenderValues = shownEntries(dynamicFieldCloudParamArray, "key");
    if (!items.isEmpty()) {
        const Json issueProperty = Json::object()
                                       .set("schemaVersion", Json("1.0"))
                                       .set("connectPropertyValues", createFuncSubmissionListOf(items));
        properties.set("com.elements.connect.jira.cloud.issue.property", Json(issueProperty.toText()));
        properties.set("com.elements.connect.jira.cloud.items-values.exist",
                       Json(Json::object().set("value", Json("true")).toText()));
    }
    if (!extenderValues.isEmpty()) {
        const Json dynamicFields = Json::object()
                                       .set("hasDynamicFields", Json("Issue has dynamic fields property"))
                                       .set("fields", createFuncSubmissionListOf(extenderValues));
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
