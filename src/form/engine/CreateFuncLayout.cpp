// The form engine's layout: the portal fields, the edit form, the extender form below them
// and the rows of its bundles.

#include "form/engine/CreateFunc.h"

#include "form/engine/BundleFieldView.h"
#include "form/engine/ExtenderConditions.h"
#include "form/engine/FormEngineLog.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TopLayerPresenter.h"
#include "site/Bundle.h"
#include "site/RestPromise.h"

#include <QPointer>

#include <algorithm>

using platform::Json;

// ---- Laying out a form ----

namespace {

const QString extenderPanelKey = QStringLiteral("com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel");

// A list with an element, or an object with a member.
bool hasMembers(const Json &json) { return (json.isArray() || json.isObject()) && json.size() > 0; }

// The add-on's entry merged into a create metadata definition: objects member by member,
// lists one after the other, anything else replaced by the entry's value.
Json mergedInto(const Json &base, const Json &entry)
{
    // Merging member by member needs an object on both sides; in any other pairing the entry
    // replaces the base outright. The recursion below is entered with two objects, so this exit
    // serves a call from outside, such as a definition that is not an object.
    if (!base.isObject() || !entry.isObject())
        return entry;
    Json merged = base;
    for (const auto &[key, value] : entry.members()) {
        const Json current = merged[key];
        if (current.isObject() && value.isObject()) {
            merged.set(key, mergedInto(current, value));
        } else if (current.isArray() && value.isArray()) {
            // Elements are joined as they come, with no test for duplicates: [1, 2] in the base
            // and [2, 3] in the entry give [1, 2, 2, 3]. A caller whose list must not double has
            // to put the right one back afterwards, as buildFieldsFromCreatemeta does for
            // allowedValues.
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
    // Only an explicit false hides the label. A missing or non-boolean "visible" goes on to the
    // text below.
    if (label["visible"].boolean() == std::optional<bool>(false))
        return QString();
    const std::optional<QString> value = label["value"].string();
    // The three results differ for buildBundleRow: an empty string is written as the sub-field's
    // name, a text replaces the name, and nullopt makes the caller remove the name member
    // altogether.
    if (!value)
        return std::nullopt;
    if (!value->isEmpty())
        return value;
    return subField["name"].string().value_or(QString());
}

} // namespace

void CreateFunc::readExtenderPanels(const Json &models)
{
    // Every read states the rules and requirements of its own form: none of an earlier read
    // outlives it, whether this one states others, none, or no panel at all.
    dynamicFormsServerParamArray.clear();
    dynamicRequiredFieldsIDServer.clear();
    sentRequiredMarks_.clear();
    dynamicFieldCondition.clear();
    // The cloud add-on sends its conditions with its own form; the panel is a server page's.
    if (entityInfo->url && Common::isCloudSite(*entityInfo->url))
        return;
    const Json panels = models["portalWebFragments"]["footerPanels"];
    if (!panels.isArray())
        return;
    // The first panel with the key decides and ends the search. A panel without a text key yields
    // no string, which compares unequal to the constant, so it is passed over.
    for (const Json &panel : panels.elements()) {
        if (panel["key"].string() == extenderPanelKey) {
            dynamicFormsServerParamArray = parseExtenderConditions(panel);
            return;
        }
    }
}

// Turns the portal's field entries into records by way of createFieldView. Finished records wait
// in a pending list and reach the stack view together, either when the factory has placed a record
// itself or after the last entry.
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
    // The choices the records are handed back were made under these values.
    nFeedValuesAtBuild_ = nFeedStringFieldsValues;

    // The records go into the form together, so the list is told once; a record the factory
    // placed itself (the attachment field) keeps its place after the ones before it.
    QList<Record> pending;
    // The index counts the entries of the unfiltered list, skipped ones included, and is handed on
    // as fieldIndex. If the second of three entries is not displayed, the third still goes out
    // with index 2.
    for (int index = 0; index < entries.size(); ++index) {
        Json entry = entries.at(index);
        // A field is left out when "displayed" is false; one that lacks the member is laid out
        // like one that says true.
        if (entry["displayed"].boolean() == std::optional<bool>(false))
            continue;
        if (entry["fieldType"].string() == QStringLiteral("unsupported"))
            continue;
        const QString fieldId = entry["fieldId"].stringValue();
        // The mapping returns the entry that is used from here on, so it comes before the ids are
        // set and before fieldType is read. Setting them earlier would depend on the mapping
        // carrying them over.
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
        // The count before the call shows whether the factory placed something. With an empty
        // stack and records A and B pending, a self-placed C sits at 0; A and B are then inserted
        // at 0 and 1, which pushes C to 2 and keeps the order of the entries.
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

// Lays out the edit form in two stages: the field ids are collected from the edit configuration,
// then the metadata and the field configurations are requested side by side and joined. The
// completion may run before this call returns, when there is no id to ask for, or later, once both
// requests have settled.
void CreateFunc::buildFieldViews(const std::optional<Json> &editConfiguration, const QString &issueKey,
                                 const QString &user, platform::ViewController *mainController, const Json &fields,
                                 const QString &portalId, const QString &projectId, const QString &requestTypeId,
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
        qCInfo(lcFormEngine) << "the request type names no field to edit; nothing laid out";
        if (completion)
            completion({EditLayout::NothingToEdit, std::nullopt});
        return;
    }

    const RestPromise metadata = editRequestApiData.getEditCreatemeta(this, issueKey);
    const RestPromise configurations = editRequestApiData.getFieldConfigurations(this, issueKey, user, ids);
    // The requests outlive this call, and the controller may be destroyed meanwhile. The guarded
    // pointer then reads as null, where a captured raw pointer would dangle.
    QPointer<platform::ViewController> controller(mainController);
    // The join never fails, and runs once: one layout per call.
    RestPromise::allSettled({metadata, configurations})
        .done(this, [this, controller, fields, portalId, projectId, requestTypeId,
                     completion](const QList<platform::Settled<Json, HttpErrorHandler>> &all) {
            EditFormOutcome outcome;
            Common::splitResolvedResults(all, [&](const Common::ResolvedPairs &pairs) {
                // The pairs are read in the order of the list given to the join: metadata first,
                // configurations second. When both requests fail, the metadata error is the one
                // reported, and one failure is enough to lay out nothing.
                outcome.failure = pairs[0].error ? pairs[0].error : pairs[1].error;
                if (outcome.failure) {
                    outcome.layout = EditLayout::Failed;
                    return;
                }
                const Json &editMetadata = pairs[0].json;
                const Json &configurationList = pairs[1].json;
                // An answer that arrived but is empty is told apart from a failed one: the outcome
                // is NothingToEdit and carries no failure.
                if (!hasMembers(editMetadata) || !hasMembers(configurationList)) {
                    outcome.layout = EditLayout::NothingToEdit;
                    return;
                }
                // Records are collected first and appended in one go, in the order of the site's
                // configurations. The layout member of the outcome is left at its initial value on
                // this path.
                QList<Record> records;
                for (const Json &configuration : configurationList.elements())
                    records.append(createSystemFieldView(controller, configuration, projectId, portalId,
                                                         requestTypeId, configuration["value"], editMetadata,
                                                         fields));
                stackView->append(records);
            });
            if (outcome.layout == EditLayout::Failed)
                qCWarning(lcFormEngine) << "the request's edit form could not be loaded; nothing laid out";
            else if (outcome.layout == EditLayout::NothingToEdit)
                qCInfo(lcFormEngine) << "the site described no field of the request to edit; nothing laid out";
            if (completion)
                completion(outcome);
        });
}

// Lays out the extender form in the order of the description's entries. An entry with bundled
// fields becomes a run of neighbouring bundle rows; any other entry is matched with its create
// metadata definition, merged with it and handed to the field factory.
void CreateFunc::buildFieldsFromCreatemeta(platform::ViewController *mainController,
                                           const std::optional<Json> &description, const Json &fields,
                                           const QString &projectId, const QString &portalId,
                                           const QString &requestTypeId)
{
    // This exit and the one for an empty field list also pass over startExtenderConditions at the
    // end, as no field has been laid out here for it to judge.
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
            const QString bundleId = BundleFieldView::bundleId(definition);
            // A rebuilt form gives back the rows the user had, within the bundle's limits.
            const QList<Json> kept = keptBundleRows.take(bundleId);
            // The number of rows is the larger of the bundle's own start and the kept rows, the
            // latter capped by maxRows or, without one, by mostRowsAtStart. With one row at the
            // start, maxRows 3 and five kept rows, min(5, 3) gives 3 and max(1, 3) lays out 3. A
            // negative maxRows counts as 0.
            int rows = BundleFieldView::rowsAtStart(definition);
            const std::optional<qint64> maxRows = definition["maxRows"].integer();
            const int keptRows = int(std::min<qint64>(kept.size(), maxRows ? std::max<qint64>(*maxRows, 0)
                                                                           : BundleFieldView::mostRowsAtStart));
            const int leastRows = rows;
            rows = std::max(rows, keptRows);
            definition.set("rowsAdded", Json(rows));
            // The position of the bundle's first row has to be in the definition before any row is
            // built, since buildBundleRow subtracts it from a row's position to get the row's
            // index.
            const int first = stackView->count();
            definition.set("bundleFirstViewInStackView", Json(first));
            // This replaces whatever was held for the bundle, so lists from an earlier build do
            // not linger. It must precede the rows, whose values are entered while they are built.
            bundleFieldCondition.set(bundleKey(bundleId), Json::object().set("sendFields", Json(true)));
            if (rows == 0) {
                // A bundle without rows still shows its title and a way to add one.
                const int position = stackView->count();
                insertRowlessBundle(definition, mainController, fields, projectId, portalId, requestTypeId,
                                    fieldId, position);
                applyConditionsToLast(entry["conditions"], bundleId, bundleId, true, position);
            }
            // Each row goes to the current end of the stack, so the bundle's rows stay together.
            // Rows beyond the kept ones receive an empty object: with two kept rows out of three,
            // the third starts without kept values.
            for (int row = 0; row < rows; ++row) {
                const int position = stackView->count();
                buildBundleRow(definition, mainController, fields, projectId, portalId, requestTypeId, fieldId,
                               position, kept.value(row, Json::object()));
                applyConditionsToLast(entry["conditions"], bundleId, bundleId, true, position);
            }
            // Rows beyond the least number may be deleted again.
            if (rows > leastRows)
                refreshBundleRows(bundleId, first, rows, true);
            continue;
        }

        std::optional<Json> definition;
        // The match is on the definition's own "key" member, not on the name it is listed under,
        // and the first match wins. An entry without a matching definition is passed over.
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
        // The system name of the schema selects the kind of view, and the custom type stands in
        // when there is none.
        const QString kind = record["schema"]["system"].string().value_or(record["schema"]["custom"].stringValue());
        record.set("portalId", Json(portalId));
        record.set("projectId", Json(projectId));
        record.set("requestTypeId", Json(requestTypeId));
        // For the visible name a translation comes first, then the displayName of the merged
        // record. If both are missing or empty, the name from the merge stays as it is.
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
        // The record is looked up by the entry's field id, while its conditions are filed under
        // the fieldId of the merged record. The count taken before the append keeps the search
        // among the records of this step.
        applyConditionsToLast(record["conditions"], fieldId, record["fieldId"].string().value_or(QString()), false,
                              before);
    }
    // Judged again once every field is in place: a condition on a field laid out later
    // could not be met while the form was still being built.
    startExtenderConditions();
}

// Hides or shows a freshly laid out record by its conditions and files them for later judging. The
// conditions are a list of groups, each a list in turn. If no record with the id is found, nothing
// is filed either.
void CreateFunc::applyConditionsToLast(const Json &conditions, const QString &viewId, const QString &key, bool reset,
                                       int firstNew)
{
    if (!conditions.isArray() || conditions.size() == 0)
        return;
    // The first condition of the first group stands for the whole: without a target id in text
    // form there, the conditions are ignored.
    if (!conditions[0][0]["targetId"].isString())
        return;
    // The record this step laid out: the one it appended, or the one the factory placed
    // itself (an attachment field) when what came back was an empty record.
    Record target;
    // The search runs from the end of the stack down to the first new position. Rows of one bundle
    // share an id, so this lower bound keeps an earlier row from being taken for the new one.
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

// Gives null both for an empty record and for a record of another kind, so callers need a single
// test before they treat a record as a bundle row.
BundleFieldView *asBundleRow(const FieldRecordList::Record &record)
{
    return record ? qobject_cast<BundleFieldView *>(record.get()) : nullptr;
}

} // namespace

// Collects the kept values per bundle id in stack order, so an element's index is the row's number
// within its bundle. This is the shape in which buildFieldsFromCreatemeta hands rows back on a
// rebuild.
QHash<QString, QList<Json>> CreateFunc::bundleRowsNow() const
{
    QHash<QString, QList<Json>> rows;
    for (const Record &record : stackView->records()) {
        const BundleFieldView *row = asBundleRow(record);
        if (!row)
            continue;
        // A bundle left without rows is kept as such: its stand-in holds nothing.
        QList<Json> &kept = rows[row->id()];
        if (!row->isRowless())
            kept.append(row->keptValues);
    }
    return rows;
}

// Builds one row with its sub-fields in the row's own stack, then inserts the finished row into
// the form. The definition must already carry bundleFirstViewInStackView for this bundle; without
// it, 0 is assumed and the row's index comes out wrong for a bundle further down.
void CreateFunc::buildBundleRow(const Json &definition, platform::ViewController *mainController, const Json &fields,
                                const QString &projectId, const QString &portalId, const QString &requestTypeId,
                                const QString &extenderFieldId, int position, const Json &kept)
{
    auto row = std::make_shared<BundleFieldView>(definition);
    const Json subfields = definition["subfields"].isObject() ? definition["subfields"] : Json::object();
    const int first = int(definition["bundleFirstViewInStackView"].integer().value_or(0));
    const QString bundleId = row->id();
    position = std::clamp(position, 0, stackView->count());

    // The layout list decides which sub-fields appear and in which order. An id without a matching
    // sub-field is still laid out, from an empty object.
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
        // The validations are written anew from the sub-field's own flag: "required": true becomes
        // a list with one entry named required, and anything else an empty list.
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
        arguments.bundleRowKept = kept;
        const int before = stackView->count();
        Record subRecord = createFieldView(arguments);
        // A sub-field the factory placed in the form itself belongs to the row.
        while (stackView->count() > before) {
            // The position stays at the old count, because each removal moves the next placed
            // record down to it. With a count of 5 and records placed at 5 and 6, both are taken
            // at 5, in order. The shared record keeps the view alive between the two stacks.
            const Record placed = stackView->at(before);
            stackView->remove(placed);
            row->bundleStackView->append(placed);
        }
        row->bundleStackView->append(subRecord);
        // The difference is the row's zero-based index in the bundle: a row at position 6 of a
        // bundle that starts at 4 has index 2.
        blankBundleValue(kind, subId, position - first, bundleId, false);
    }

    keepBundleContext(definition, mainController, fields, projectId, portalId, requestTypeId, extenderFieldId);
    installBundleActions(*row);
    // With equal limits the number of rows is fixed, so there is nothing to add or delete. Two
    // missing limits also compare equal.
    if (definition["minRows"].integer() == definition["maxRows"].integer())
        row->hideRowButtons();
    stackView->insert(position, row);
    // This has to follow the insertion: for the bundle's first row, the record found at that
    // position is the row itself.
    if (const Record firstRow = stackView->at(first))
        row->firstItemViewForBundle = firstRow.get();
    // A kept value or a default was reported while the row had no place in the bundle's
    // lists; now it has one, the value goes there, or the form would send the blank over
    // what the row shows.
    for (const Record &sub : row->bundleStackView->records()) {
        if (!sub->value().isNull())
            sub->setValue(sub->value());
    }
}

// The callbacks are stored in the row and may be called after the engine is gone, so both ends are
// held by guarded pointers and a late press does nothing. A shared record captured here would make
// the row keep itself alive.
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
    // The first context kept for a bundle stands; later calls change nothing. deleteBundleRow
    // relies on this when it passes a null controller and empty values for a bundle whose context
    // was kept when its rows were built.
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
    // The first flag is set when maxRows allows no row at all. A missing maxRows sets no limit
    // here.
    rowless->setButtons(maxRows && *maxRows <= 0, true, 0, 96);
    position = std::clamp(position, 0, stackView->count());
    stackView->insert(position, rowless);
    rowless->firstItemViewForBundle = rowless.get();
}

// Brings the rows of one bundle back in step after a row was added or deleted. Both the start
// position and the number of rows must already reflect the change in the stack.
void CreateFunc::refreshBundleRows(const QString &bundleId, int first, int rows, bool added)
{
    const Record firstRow = stackView->at(first);
    for (int position = first; position < first + rows; ++position) {
        BundleFieldView *row = asBundleRow(stackView->at(position));
        if (!row || row->isRowless() || row->id() != bundleId)
            continue;
        // Each row carries its own copy of the definition, and addBundleRow and deleteBundleRow
        // read the row count from the row that was pressed. A row left out here would count from
        // an old number.
        row->bundleFieldJson.set("bundleFirstViewInStackView", Json(first));
        row->bundleFieldJson.set("rowsAdded", Json(rows));
        row->firstItemViewForBundle = firstRow.get();
        // Growth is measured against maxRows and shrinking against minRows; a missing limit is not
        // reached. With limits 1 and 3, adding up to 3 rows takes the first branch, deleting down
        // to 1 the second, and 2 rows the last one.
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
    // The iterator is used inside the build step below. It stays valid there because
    // keepBundleContext finds the bundle already present and inserts nothing.
    const auto context = bundleContexts_.constFind(row->id());
    if (pressedAt < 0 || context == bundleContexts_.constEnd())
        return;
    const QString bundleId = row->id();
    // The start is taken from the first row's present place in the stack rather than from a stored
    // number. If that row is gone or lies below the pressed one, the pressed row counts as the
    // start.
    int first = row->firstItemViewForBundle ? stackView->indexOf(row->firstItemViewForBundle) : -1;
    if (first < 0 || first > pressedAt)
        first = pressedAt;
    // The kept definition still holds the start from the time the bundle was laid out, so a copy
    // gets the present one before a row is built from it.
    Json definition = context->definition;
    definition.set("bundleFirstViewInStackView", Json(first));
    const auto build = [&](int position) {
        buildBundleRow(definition, context->mainController, context->fields, context->projectId, context->portalId,
                       context->requestTypeId, context->extenderFieldId, position);
    };
    if (row->isRowless()) {
        // The bundle's first row takes the stand-in's place.
        const Record keep = stackView->at(pressedAt);
        // The hidden state is read before the exchange and carried over, so a bundle hidden by its
        // conditions does not show up through its new row.
        const bool hidden = row->isHidden();
        stackView->remove(keep);
        build(pressedAt);
        stackView->at(pressedAt)->setHidden(hidden);
        // One record left and one took its place, so the bundles below keep their positions and
        // need no shift.
        refreshBundleRows(bundleId, first, 1, true);
        judgeBundleRows(bundleId, definition);
        return;
    }
    // The new row goes directly below the pressed one, not to the end of the bundle. The count
    // comes from the pressed row, and refreshBundleRows then writes it to all rows, the new one
    // included.
    const int rows = int(row->bundleFieldJson["rowsAdded"].intValue()) + 1;
    build(pressedAt + 1);
    refreshBundleRows(bundleId, first, rows, true);
    shiftBundlesBelow(first + rows, bundleId, 1);
    judgeBundleRows(bundleId, definition);
}

// Passes the ids of the bundle's sub-fields, in layout order, to the extender conditions after its
// rows changed. Layout items without a text id are left out.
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
    // The alert can stay open while the form is rebuilt, so the engine and the row are checked
    // again when the deletion is confirmed.
    QPointer<CreateFunc> engine(this);
    QPointer<BundleFieldView> pressed(row);
    alert->addAction(Bundle::localized(QStringLiteral("delete")), platform::AlertAction::Style::Destructive,
                     [engine, pressed](platform::AlertAction *) {
                         if (engine && pressed)
                             engine->deleteBundleRow(pressed);
                     });
    platform::TopLayerPresenter::presentAfterTap(alert);
}

void CreateFunc::deleteBundleRow(BundleFieldView *row)
{
    const int position = stackView->indexOf(row);
    if (position < 0 || row->isRowless())
        return;
    // Holding the record keeps the row alive after its removal, as its definition, count and
    // hidden state are still read further down.
    const Record keep = stackView->at(position);
    const QString bundleId = row->id();
    int first = row->firstItemViewForBundle ? stackView->indexOf(row->firstItemViewForBundle) : -1;
    if (first < 0 || first > position)
        first = position;
    // The index must be worked out before the removal. It picks the element to drop from the lists
    // of values, which run parallel to the rows.
    const int index = position - first;
    stackView->remove(keep);
    const int rows = std::max(0, int(row->bundleFieldJson["rowsAdded"].intValue()) - 1);

    const QString key = bundleKey(bundleId);
    Json bundle = bundleFieldCondition[key];
    if (bundle.isObject()) {
        for (const auto &[subId, list] : bundle.members()) {
            // The entry also holds sendFields, which is no list and stays untouched, as does a
            // list too short to have this index. For index 1, ["a", "b", "c"] becomes ["a", "c"],
            // so later rows keep their own values under their new index.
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
    // When the first row was deleted, the others still refer to it as the first of the bundle; the
    // refresh gives them the row that has moved up to that position.
    refreshBundleRows(bundleId, first, rows, false);
    shiftBundlesBelow(first + rows, bundleId, -1);
    judgeBundleRows(bundleId, row->bundleFieldJson);
}

// Sets whether the bundle's fields are sent from the row's present visibility, so the hidden state
// has to be settled before this runs. Other members of the entry stay as they are, and a bundle
// without an entry is left alone.
void CreateFunc::resetBundle(BundleFieldView *row)
{
    const QString key = bundleKey(row->id());
    Json bundle = bundleFieldCondition[key];
    if (!bundle.isObject())
        return;
    bundle.set("sendFields", Json(!row->isHidden()));
    bundleFieldCondition.set(key, bundle);
}
