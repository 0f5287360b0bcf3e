// The form engine's field factory: the record of each field kind, the system fields of an
// edit form and the look-ups the factory needs.

#include "form/engine/CreateFunc.h"

#include "form/engine/AttachmentFieldRecord.h"
#include "form/engine/EditSelectionHandler.h"
#include "form/engine/FormEngineLog.h"
#include "form/engine/FormJson.h"
#include "form/engine/PickerOpenHandler.h"
#include "form/engine/SelectionHandlerFactory.h"

#include <QPointer>

#include <algorithm>
#include <utility>

using platform::Json;
using formjson::customFieldPrefix;
using formjson::wholeNumberText;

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

// ---- The kinds of field ----

const QList<CreateFunc::FieldKind> &CreateFunc::fieldKinds()
{
    static const QList<FieldKind> kinds = [] {
        QList<FieldKind> list;
        const auto add = [&list](const char *name, bool onCloud = true) {
            list.append(FieldKind{QString::fromLatin1(name), onCloud});
        };
        add("multiSelect");
        add("singleSelect");
        add("organisation");
        add("multiUser");
        add("multiAssetObject");
        add("singleUser");
        add("singleAssetObject");
        add("labels");
        add("checkBox");
        add("radio");
        add("date");
        add("dateTime");
        add("reporter");
        add("cascadingSelect");
        add("textLine");
        add("textArea");
        add("attachment");
        // The cloud data-feed items are single selects and read-only single selects; the
        // other data-feed kinds come only from a server site's data-feed configuration.
        add("readonly", false);
        add("readonlysingleselect");
        add("nFeedMultiSelectPicker", false);
        add("nFeedSingleSelectPicker", false);
        add("nFeedsingleSelect");
        add("nFeedmultiSelect", false);
        add("nFeedColumnsSingleSelect", false);
        add("nFeedColumnsMultiSelect", false);
        add("number");
        add("insightSingleObject");
        add("insightMultiObject");
        return list;
    }();
    return kinds;
}

namespace {

// Marks the record as made for a kind of the list.
void tagKind(FieldRecord &record, const char *name)
{
    const QString kind = QString::fromLatin1(name);
    Q_ASSERT_X(std::any_of(CreateFunc::fieldKinds().begin(), CreateFunc::fieldKinds().end(),
                           [&kind](const CreateFunc::FieldKind &known) { return known.name == kind; }),
               "tagKind", "a kind the list does not name");
    record.fieldKind = kind;
}

} // namespace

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
    // The rules' first decision. A field they hide from the start sends nothing: the default
    // it took as it was built goes, as a field the rules hide later is emptied.
    const auto decideShown = [&](const Record &record) {
        applyInitialServerDependencies(record, a.fields);
        if (record->isHidden())
            emptyField(record);
    };
    // The record is built, its handler installed (which records its initial value), then
    // the open action and the server rules' first decision follow in the row's order.
    enum class Action { None, PopUp, PickerOpen, NFeedOptions };
    const auto build = [&](const char *fieldKind, const QString &view, KeptType keptType, Action action,
                           bool checkFirst, bool check, bool numberOfTextField = false) -> Record {
        request.view = view;
        request.kept = keptValue(a.bundleView ? a.bundleRowKept : valuesAssignedByUser, a.fieldId, keptType);
        request.emptied = !a.bundleView && keptType != KeptType::None && isEmptiedByUser(a.fieldId);
        // A list kind takes the empty list, which stands through its first load as a kept
        // choice does.
        if (request.emptied && keptType == KeptType::List)
            request.kept = Json::array();
        Record record = viewMakers->make(request);
        tagKind(*record, fieldKind);
        capture.view = record.get();
        SelectionHandlerFactory::install(*record, kind, capture, field, numberOfTextField);
        // Emptied by the user before: rebuilt empty, whatever default or mark it took. A
        // data-feed field's marks come with its first load, which it tells apart itself.
        if (request.emptied && !record->valueComesWithLoad())
            emptyField(record);
        if (check && checkFirst)
            decideShown(record);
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
            decideShown(record);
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
        return build("multiSelect", QStringLiteral("multiSelect"), KeptType::List, Action::PopUp, true, true);
    if (oneOf(kind, {QStringLiteral("select"), customType("select"), QStringLiteral("priority")}))
        return build("singleSelect", QStringLiteral("singleSelect"), KeptType::Object, Action::PopUp, true, true);
    if (kind == QLatin1StringView("organisationpicker") && a.userOrganisations.isArray()
        && a.userOrganisations.size() > 0) {
        Json copy = field;
        copy.set("userOrganisations", a.userOrganisations);
        request.field = copy;
        request.organisation = true;
        return build("organisation", QStringLiteral("singleSelect"), KeptType::Object, Action::PopUp, true, true);
    }
    const bool assetObject = kind == QLatin1StringView("cmdbobjectpicker");
    const bool severalObjects =
        assetObject && expectedFlag(field["portalFieldConfiguration"]["isMulti"], "isMulti", a.fieldId);
    if (kind == QLatin1StringView("multiuserpicker") || (assetObject && severalObjects)
        || kind == customType("multiuserpicker"))
        return build(assetObject ? "multiAssetObject" : "multiUser", QStringLiteral("userPicker"), KeptType::List,
                     Action::PickerOpen, false, true);
    if (kind == QLatin1StringView("userpicker") || (assetObject && !severalObjects)
        || kind == customType("userpicker"))
        return build(assetObject ? "singleAssetObject" : "singleUser", QStringLiteral("singleUserPicker"),
                     KeptType::Object, Action::PickerOpen, false, true);
    if (oneOf(kind, {QStringLiteral("labelpicker"), QStringLiteral("labels"), customType("labels")})) {
        request.projectId = a.projectId;
        request.portalId = a.portalId;
        request.requestTypeId = a.requestTypeId;
        return build("labels", QStringLiteral("labelPicker"), KeptType::List, Action::None, false, true);
    }
    if (oneOf(kind, {QStringLiteral("checkbox"), customType("multicheckboxes")}))
        return build("checkBox", QStringLiteral("checkBox"), KeptType::List, Action::None, false, true);
    if (oneOf(kind, {QStringLiteral("radio"), customType("radiobuttons")}))
        return build("radio", QStringLiteral("radioBox"), KeptType::Object, Action::None, false, true);
    if (oneOf(kind, {QStringLiteral("date"), QStringLiteral("datetime"), QStringLiteral("duedate"),
                     customType("datepicker"), QStringLiteral("datepicker"), customType("datetime"),
                     QStringLiteral("datetimepicker")})) {
        Json copy = field;
        copy.set("fieldType", kind);
        request.field = copy;
        request.projectId = a.projectId;
        // The view shows a date and a time for these literals, a date alone for the others.
        const bool withTime = oneOf(kind, {QStringLiteral("datetime"), customType("datetime"),
                                           QStringLiteral("datetimepicker")});
        return build(withTime ? "dateTime" : "date", QStringLiteral("datePicker"), KeptType::Text, Action::None, false,
                     true);
    }
    if (kind == QLatin1StringView("reporter")) {
        request.reporter = true;
        return build("reporter", QStringLiteral("singleUserPicker"), KeptType::Object, Action::PopUp, false, true);
    }
    if (oneOf(kind, {QStringLiteral("cascadingselect"), customType("cascadingselect")}))
        return build("cascadingSelect", QStringLiteral("cascadingPicker"), KeptType::List, Action::None, false, true);
    if (oneOf(kind, {QStringLiteral("summary"), QStringLiteral("environment"), customType("url"),
                     customType("textfield"), QStringLiteral("input")})) {
        textSettings(true);
        return build("textLine", QStringLiteral("textFieldView"), KeptType::Text, Action::None, false, true);
    }
    if (oneOf(kind, {QStringLiteral("textarea"), QStringLiteral("description"), customType("textarea")})) {
        textSettings(true);
        return build("textArea", QStringLiteral("textViewView"), KeptType::Text, Action::None, false, true);
    }
    if (kind == QLatin1StringView("attachment")) {
        request.view = QStringLiteral("attachment");
        request.required = expectedFlag(field["required"], "required", a.fieldId);
        request.title = field["label"].string().value_or(
            field["name"].string().value_or(QString()));
        request.description = field["descriptionHtml"].string().value_or(QString());
        request.validations = field["validations"].isArray() ? field["validations"].elements() : QList<Json>();
        const bool reused = !a.bundleView && reusedAttachmentView;
        Record record = reused ? std::exchange(reusedAttachmentView, Record()) : viewMakers->make(request);
        if (reused) {
            // Taken again with its files, it starts as a record made for this read would:
            // shown until this read's rules say otherwise, required as this read defines it.
            record->setHidden(false);
            record->requiredField(request.required);
        }
        tagKind(*record, "attachment");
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
        // A field of columns keeps the ids it reported; a read-only one keeps nothing.
        const KeptType keptType = readOnly              ? KeptType::None
                                  : (columns || multiple) ? KeptType::List
                                                          : KeptType::Object;
        // The data-feed kinds are named by their literals.
        const QByteArray kindName = kind.toLatin1();
        // The server rules decide whether it starts shown, as for every other kind: one they
        // hide from the start is emptied, its marks and default not sent.
        Record record =
            build(kindName.constData(), view, keptType, columns ? Action::None : Action::NFeedOptions, false, true);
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
        // A record the rules hid asked for its options as it was emptied.
        if (parents.size() == 0 && !record->isHidden())
            record->nFeedOptionApiWithNFeedStringFieldsValues(
                columns ? std::optional<Json>(nFeedStringFieldsValues) : std::nullopt, [](bool) {});
        return record;
    }
    if (oneOf(kind, {customType("float"), QStringLiteral("number")})) {
        textSettings(true);
        return build("number", QStringLiteral("numberTextField"), KeptType::Text, Action::None, false, true);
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
        return build(number ? "number" : "textLine",
                     number ? QStringLiteral("numberTextField") : QStringLiteral("textFieldView"), KeptType::Text,
                     Action::None, false, true, number);
    }
    return emptyRecord();
}

// ---- The system fields of an edit form ----

namespace {

void installEdit(CreateFunc *engine, FieldRecord &record, const QString &fieldId, EditSelectionHandler::Row row,
                 const std::optional<std::optional<QString>> &requestsDate = std::nullopt)
{
    SelectionHandler::Capture capture;
    capture.engine = engine;
    capture.fieldId = fieldId;
    capture.fieldType = fieldId;
    capture.view = &record;
    const auto handler = std::make_shared<EditSelectionHandler>(row, capture);
    if (requestsDate)
        handler->startsFrom(*requestsDate);
    SelectionHandler::install(handler, record);
    handler->installed();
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
    // A field the user emptied before (through a pull, or an edit form of the request left
    // unsaved) is emptied again once its record reports the request's own value, as the
    // user's clear empties it: the save names it to clear it. Read before the record reports.
    const bool emptied = isEmptiedByUser(fieldId);
    const auto emptiedAgain = [emptied](Record record) {
        if (emptied && record)
            record->clearByUser();
        return record;
    };
    FieldViewMakers::Request request;
    request.kind = fieldId;
    request.fieldId = fieldId;
    request.mainController = mainController;
    request.isEdit = true;
    request.projectId = projectId;
    request.portalId = portalId;
    request.requestTypeId = requestTypeId;
    // What the user gave the field (through a pull, or an edit form of the request left
    // unsaved) is shown over the request's own value, as a create form's kept value is.
    const auto make = [&](const QString &view, KeptType kept) {
        request.view = view;
        request.field = copy;
        request.kept = keptValue(valuesAssignedByUser, fieldId, kept);
        return viewMakers->make(request);
    };
    if (fieldId == QLatin1StringView("components")) {
        copy.set("defaultValue", currentValue);
        Record record = make(QStringLiteral("multiSelect"), KeptType::List);
        installEdit(this, *record, fieldId, Row::Components);
        installPopUp(*record);
        return emptiedAgain(record);
    }
    if (fieldId == QLatin1StringView("priority"))
        return emptiedAgain(createPriorityFieldView(copy, currentValue, fieldId, fields, mainController));
    if (fieldId == QLatin1StringView("reporter")) {
        // The user row opens on its "defaultObject", the request's reporter as the site gives it.
        copy.set("defaultObject", currentValue);
        Record record = make(QStringLiteral("singleUserPicker"), KeptType::Object);
        installEdit(this, *record, fieldId, Row::Reporter,
                    std::optional<std::optional<QString>>(std::in_place, currentValue["id"].string()));
        installPopUp(*record);
        return emptiedAgain(record);
    }
    if (fieldId == QLatin1StringView("labels")) {
        copy.set("defaultList", currentValue);
        Record record = make(QStringLiteral("labelPicker"), KeptType::List);
        installEdit(this, *record, fieldId, Row::Labels);
        return emptiedAgain(record);
    }
    if (fieldId == QLatin1StringView("duedate"))
        return emptiedAgain(createDueDateFieldView(copy, currentValue, projectId, fieldId, mainController));

    copy.set("defaultList", currentValue);
    Record record = make(QStringLiteral("userPicker"), KeptType::List);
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
    return emptiedAgain(record);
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
    request.kept = keptValue(valuesAssignedByUser, request.fieldId, KeptType::Text);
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
    // A request type whose own form leaves the priority out still names it: the edit's
    // definition lists the same options.
    if (label.isEmpty()) {
        if (const auto current = value.string()) {
            for (const Json &option : definition["values"].elements()) {
                if (option["value"].string() == *current) {
                    label = option["label"].stringValue();
                    break;
                }
            }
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
    request.kept = keptValue(valuesAssignedByUser, fieldId, KeptType::Object);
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
    std::optional<std::optional<QString>> requestsDate;
    if (const std::optional<Json> kept = keptValue(valuesAssignedByUser, fieldId, KeptType::Text)) {
        // The record opens on the kept date, so the request's own one (which a save leaves
        // out) is read as the record would have opened without it.
        Record untouched = viewMakers->make(request);
        requestsDate.emplace();
        untouched->installSelection([&requestsDate](const Json &opened) { *requestsDate = opened.string(); });
        request.kept = kept;
    }
    Record record = viewMakers->make(request);
    installEdit(this, *record, fieldId, EditSelectionHandler::Row::DueDate, requestsDate);
    return record;
}
