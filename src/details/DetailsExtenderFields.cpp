// The extender add-on's own fields of a cloud request, below the portal's: its dynamic
// fields (saved by its forms with the request) and its bundles (groups of subfields filled
// in rows). The values come from the add-on's service, not from the site.

#include "details/Details.h"

#include "details/DetailSingleItem.h"
#include "platform/ui/StackView.h"
#include "site/Bundle.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using platform::Json;

namespace {

const QString kBundleMarker = QStringLiteral("bundledField_");
const QString kDynamicFieldsProperty = QStringLiteral("com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields");
const QString kBundlePropertyPrefix = QStringLiteral("com.deviniti.extension.");
const QString kRequestedProperties = QStringLiteral(
    "com.intenso.jira.plugins.zav-izizavur__requestTypeDynamicFields,"
    "com.intenso.jira.plugins.zav-izizavur__wereDynamicFieldsSavedInIssue,"
    "com.intenso.jira.plugins.zav-izizavur__attachmentsUploadStatus");

// Members of another type than a list count as absent.
QList<Json> detailsExtenderFieldsListOf(const Json &value) { return value.isArray() ? value.elements() : QList<Json>(); }

QString none() { return Bundle::localized(QStringLiteral("none")); }

QString fieldIdOf(const Json &configured) { return configured["fieldId"].string().value_or(QString()); }

// The bundle number a configured field names: the digits right after its marker.
std::optional<qint64> bundleNumber(const QString &fieldId)
{
    const qsizetype at = fieldId.indexOf(kBundleMarker);
    if (at < 0)
        return std::nullopt;
    QString digits;
    for (const QChar c : QStringView(fieldId).mid(at + kBundleMarker.size())) {
        if (!c.isDigit())
            break;
        digits += c;
    }
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// A bundle's number is matched whole: "bundledField_12" is bundle 12, never bundle 1.
std::optional<Json> bundleDefinition(const QString &fieldId, const QHash<qint64, Json> &definitions)
{
    const std::optional<qint64> number = bundleNumber(fieldId);
    if (!number || !definitions.contains(*number))
        return std::nullopt;
    return definitions.value(*number);
}

// An answer's members by name, for answers looked up once per configured field.
QHash<QString, Json> membersOf(const Json &object)
{
    QHash<QString, Json> byName;
    for (const auto &[name, value] : object.members())
        byName.insert(name, value);
    return byName;
}

// A saved bundle shows at most this many rows, as many as a form's bundle starts with at
// most: each row is a row of widgets per subfield, so an answer of a few kilobytes listing a
// thousand rows of a thousand places would keep the tab from ever showing.
constexpr int kMostBundleRowsShown = 100;

// The subfields a row shows, with their definitions, in the layout's order: each once,
// however often the layout places it, and only those the bundle defines.
QList<std::pair<QString, Json>> placedSubfields(const Json &bundle)
{
    QHash<QString, Json> defined;
    for (const auto &[id, subfield] : bundle["subfields"].members())
        defined.insert(id, subfield);
    QList<std::pair<QString, Json>> placed;
    QSet<QString> seen;
    for (const Json &place : bundle["layout"].elements()) {
        const QString id = place["i"].string().value_or(QString());
        if (defined.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            placed.append({id, defined.value(id)});
        }
    }
    return placed;
}

// A subfield's caption: hidden, its label, or its name when the label is empty.
QString subfieldTitle(const Json &subfield)
{
    const Json label = subfield["label"];
    if (label["visible"].boolean() == std::optional(false))
        return QString();
    const std::optional<QString> text = label["value"].string();
    if (!text)
        return QString();
    return text->isEmpty() ? subfield["name"].string().value_or(QString()) : *text;
}

// A subfield's options by their integer keys; the first of a repeated key counts.
QHash<qint64, Json> optionsByKey(const QList<Json> &options)
{
    QHash<qint64, Json> byKey;
    for (const Json &option : options)
        if (const std::optional<qint64> key = option["key"].integer(); key && !byKey.contains(*key))
            byKey.insert(*key, option);
    return byKey;
}

// The option keyed by value, or a chip that says there is none. Only integers match: a
// value or key of any other kind matches nothing.
Json optionFor(const Json &value, const QHash<qint64, Json> &byKey)
{
    if (const std::optional<qint64> wanted = value.integer(); wanted && byKey.contains(*wanted))
        return byKey.value(*wanted);
    return Json::object().set("value", Json(none()));
}

} // namespace

void Details::loadExtenderFields(const LoadTicket &load, const Json &configuration, const QString &token,
                                 const QString &projectId, const QString &issueTypeId)
{
    const QList<Json> configured = detailsExtenderFieldsListOf(configuration["configuration"]["fields"]);
    QString fields;
    QString properties = kRequestedProperties;
    for (const Json &field : configured) {
        const QString id = fieldIdOf(field);
        if (id.contains(kBundleMarker))
            properties += u',' + kBundlePropertyPrefix + id.toLower();
        else
            fields += id + u',';
    }
    startPanelChain(load);
    const QList<RestPromise> calls = {addonApi.getRequestDetailsIssue(this, issueId, fields, properties, token),
                                      addonApi.getRequestDetailsBundledFields(this, projectId, issueTypeId, token)};
    RestPromise::allSettled(calls).done(
        this, [this, load, configured](const QList<platform::Settled<Json, HttpErrorHandler>> &results) {
            // Rows of a load whose tab was rebuilt since would stand twice.
            if (isCurrentLoad(load))
                renderExtenderFields(results, configured);
            endPanelChain(load);
        });
}

void Details::renderExtenderFields(const QList<platform::Settled<Json, HttpErrorHandler>> &results,
                                   const QList<Json> &configFields)
{
    Common::splitResolvedResults(results, [&](const Common::ResolvedPairs &pairs) {
        const Common::ResolvedPair &issue = pairs[0];
        if (issue.error || configFields.isEmpty())
            return;
        // The answers are indexed once: a configuration of thousands of fields would
        // otherwise search them once per field.
        QHash<qint64, Json> definitions;
        for (const Json &definition : pairs[1].error ? QList<Json>() : detailsExtenderFieldsListOf(pairs[1].json))
            if (const std::optional<qint64> id = definition["id"].integer(); id && !definitions.contains(*id))
                definitions.insert(*id, definition);
        const QHash<QString, Json> properties = membersOf(issue.json["properties"]);
        QHash<QString, QList<Json>> dynamicByKey;
        for (const Json &dynamic : detailsExtenderFieldsListOf(properties.value(kDynamicFieldsProperty)["fields"]))
            dynamicByKey[dynamic["key"].string().value_or(QString())].append(dynamic);
        const QHash<QString, Json> values = membersOf(issue.json["fields"]);
        for (const Json &field : configFields) {
            const QString id = fieldIdOf(field);
            if (id.contains(kBundleMarker) && addBundleRows(id, properties, definitions))
                continue;
            addDynamicFieldRows(dynamicByKey.value(id), values.value(id));
        }
    });
    settleJoinedRows();
}

bool Details::addBundleRows(const QString &fieldId, const QHash<QString, Json> &properties,
                            const QHash<qint64, Json> &definitions)
{
    const std::optional<Json> bundle = bundleDefinition(fieldId, definitions);
    if (!bundle || !(*bundle)["subfields"].isObject() || !(*bundle)["layout"].isArray())
        return false;
    const Json saved = properties.value(kBundlePropertyPrefix + QStringLiteral("bundledfield_")
                                        + QString::number((*bundle)["id"].intValue()));
    if (!saved.isObject())
        return false;
    const std::vector<std::pair<QString, Json>> columns = saved.members();
    if (columns.empty() || !columns.front().second.isArray())
        return true;
    const int rows = std::min(columns.front().second.size(), kMostBundleRowsShown);
    const QString name = (*bundle)["name"].string().value_or(QString());
    // Each subfield and its saved list are looked up once, not once per row.
    QHash<QString, Json> savedLists;
    for (const auto &[id, list] : columns)
        savedLists.insert(id, list);
    QList<std::pair<Json, Json>> cells;
    for (const auto &[id, subfield] : placedSubfields(*bundle))
        cells.append({subfield, savedLists.value(id)});
    for (int row = 0; row < rows; ++row) {
        insertSectionTitle(detailStackView->arrangedSubviews().size(), name);
        for (const auto &[subfield, column] : std::as_const(cells)) {
            // A row past the subfield's saved list has nothing saved: it shows "None".
            const Json value = column.isArray() ? (row < column.size() ? column[row] : Json()) : Json::array();
            addBundleSubfieldRow(subfield, value);
        }
        insertSeparator(detailStackView->arrangedSubviews().size());
    }
    return true;
}

void Details::addBundleSubfieldRow(const Json &subfield, const Json &value)
{
    const QString title = subfieldTitle(subfield);
    const QList<Json> options = detailsExtenderFieldsListOf(subfield["options"]);
    if (options.isEmpty()) {
        QString content = none();
        if (const std::optional<QString> text = value.string(); text && !text->isEmpty())
            content = *text;
        else if (const std::optional<qint64> number = value.integer())
            content = QString::number(*number);
        detailStackView->addArrangedSubview(new DetailSingleItem(content, std::nullopt, title, std::nullopt, false));
        return;
    }
    const QHash<qint64, Json> byKey = optionsByKey(options);
    QList<Json> chips;
    if (value.isArray() && value.size() > 0) {
        for (const Json &element : value.elements())
            chips << optionFor(element, byKey);
    } else {
        chips << optionFor(value, byKey);
    }
    addChipList(title, chips);
}

void Details::addDynamicFieldRows(const QList<Json> &saved, const Json &value)
{
    for (const Json &dynamic : saved) {
        const QString title = dynamic["label"].string().value_or(QString());
        if (const std::optional<QString> text = value.string(); text && !text->isEmpty())
            detailStackView->addArrangedSubview(new DetailSingleItem(*text, std::nullopt, title, std::nullopt, false));
        else if (const std::optional<qint64> number = value.integer())
            detailStackView->addArrangedSubview(
                new DetailSingleItem(QString::number(*number), std::nullopt, title, std::nullopt, false));
        else if (value.isArray())
            addChipList(title, value.elements());
        else if (value.isObject())
            addChipList(title, {value});
    }
}
