#include "form/engine/NFeedSelectionHandler.h"

#include "form/engine/CreateFunc.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"

#include <QLocale>

using platform::Json;

namespace {

QDateTime currentMoment()
{
    if (platform::Clock *clock = platform::Services::current().clock)
        return clock->now();
    return QDateTime::currentDateTime();
}

// A two-digit year read as 19xx placed within the 80 years before and the 20 after now.
QDate placeTwoDigitYear(const QDate &day, const QDateTime &now)
{
    if (!day.isValid())
        return day;
    const int yy = day.year() % 100;
    const int thisYear = now.date().year();
    int year = thisYear - thisYear % 100 + yy;
    if (year > thisYear + 20)
        year -= 100;
    else if (year <= thisYear - 80)
        year += 100;
    return QDate(year, day.month(), day.day());
}

Json namesOf(const QStringList &ids)
{
    Json names = Json::array();
    for (const QString &id : ids)
        names.append(Json::object().set("name", Json(id)));
    return names;
}

} // namespace

NFeedSelectionHandler::NFeedSelectionHandler(Row row, const Capture &capture, const Json &field)
    : SelectionHandler(capture), row_(row), field_(field)
{
}

Json NFeedSelectionHandler::optionRecordJson(const NFeedSelectDataHolder &option)
{
    Json record = Json::object();
    if (option.id)
        record.set("id", Json(*option.id));
    if (option.label)
        record.set("label", Json::fromStringList(*option.label));
    if (option.singleLabel)
        record.set("singleLabel", Json(*option.singleLabel));
    if (option.labelHtml)
        record.set("labelHtml", Json(*option.labelHtml));
    if (option.selected)
        record.set("selected", Json(*option.selected));
    return record;
}

NFeedSelectDataHolder NFeedSelectionHandler::optionRecordFromJson(const Json &record)
{
    NFeedSelectDataHolder option;
    option.id = record["id"].string();
    if (record["label"].isArray()) {
        QStringList labels;
        for (const Json &label : record["label"].elements())
            labels.append(label.stringValue());
        option.label = labels;
    }
    option.singleLabel = record["singleLabel"].string();
    option.labelHtml = record["labelHtml"].string();
    option.selected = record["selected"].boolean();
    return option;
}

std::optional<QDateTime> NFeedSelectionHandler::readFeedMoment(const QString &text, const QDateTime &now)
{
    QDateTime moment = QLocale::c().toDateTime(text, QStringLiteral("dd/MM/yy h:mm AP"));
    if (!moment.isValid())
        return std::nullopt;
    moment = QDateTime(placeTwoDigitYear(moment.date(), now), moment.time(), Qt::LocalTime);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

std::optional<QDate> NFeedSelectionHandler::readFeedDay(const QString &text, const QDateTime &now)
{
    const QDate day = placeTwoDigitYear(QLocale::c().toDate(text, QStringLiteral("dd-MM-yy")), now);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString NFeedSelectionHandler::restMoment(const QDateTime &moment)
{
    // Qt writes no "+hhmm" offset of its own; the offset is the one in force at that moment.
    const int offset = moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QLocale::c().toString(moment, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
           + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool NFeedSelectionHandler::typeKeyHolds(const char *fragment) const
{
    const std::optional<QString> key = field_["requestTypeFieldsType"].string();
    return key && key->contains(QLatin1StringView(fragment), Qt::CaseSensitive);
}

bool NFeedSelectionHandler::isStandard() const { return typeKeyHolds("nfeed-standard-customfield-type"); }

bool NFeedSelectionHandler::isUser() const
{
    return typeKeyHolds("com.valiantys.jira.plugins.sqlfeed.user.customfield.type");
}

bool NFeedSelectionHandler::isDateTime() const { return typeKeyHolds("nfeed-datetime-customfield-type"); }

void NFeedSelectionHandler::report(const Json &value)
{
    switch (row_) {
    case Row::Multiple: {
        if (!value.isArray()) {
            selectedOptions(std::nullopt);
            return;
        }
        QList<NFeedSelectDataHolder> options;
        for (const Json &record : value.elements())
            options.append(optionRecordFromJson(record));
        selectedOptions(options);
        return;
    }
    case Row::Single:
    case Row::ReadOnlySingle:
        selectedOption(value.isObject() ? std::optional(optionRecordFromJson(value)) : std::nullopt);
        return;
    case Row::ColumnsSingle:
    case Row::ColumnsMultiple: {
        QStringList ids;
        for (const Json &id : value.elements()) {
            if (const std::optional<QString> text = id.string())
                ids.append(*text);
        }
        selectedIds(ids);
        return;
    }
    }
}

void NFeedSelectionHandler::clear()
{
    CreateFunc *form = engine();
    form->markEmptiedByUser(fieldId());
    form->dictionary.remove(fieldId());
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.remove(fieldId());
    form->nFeedStringFieldsValues.remove(fieldId());
    form->refreshNFeedChildren(fieldId());
}

void NFeedSelectionHandler::selectedOptions(const std::optional<QList<NFeedSelectDataHolder>> &options)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (!options || options->isEmpty()) {
        clear();
        return;
    }
    QStringList ids;
    Json kept = Json::array();
    for (const NFeedSelectDataHolder &option : *options) {
        kept.append(optionRecordJson(option));
        if (option.id)
            ids.append(*option.id);
    }
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.set(fieldId(), Json::fromStringList(ids));
    form->dictionary.set(fieldId(), isStandard() ? Json::fromStringList(ids) : namesOf(ids));
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList(ids));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), kept);
    form->refreshNFeedChildren(fieldId());
}

void NFeedSelectionHandler::writeOneValue(const QString &v)
{
    CreateFunc *form = engine();
    const bool webForm = form->paramArrayWithWebApi.isObject();
    if (isStandard()) {
        if (webForm)
            form->paramArrayWithWebApi.set(fieldId(), Json::fromStringList({v}));
        form->dictionary.set(fieldId(), Json::fromStringList({v}));
        return;
    }
    if (webForm)
        form->paramArrayWithWebApi.set(fieldId(), Json(v));
    if (isUser()) {
        form->dictionary.set(fieldId(), Json::array().append(Json::object().set("name", Json(v))));
        return;
    }
    if (row_ == Row::Single) {
        form->dictionary.set(fieldId(), Json(v));
        return;
    }
    // A read-only field shows the feed's own date texts; the site and the web form each
    // read dates in their own form. Any other text goes as it is.
    const QDateTime now = currentMoment();
    if (isDateTime()) {
        if (const std::optional<QDateTime> moment = readFeedMoment(v, now)) {
            form->dictionary.set(fieldId(), Json(restMoment(*moment)));
            if (webForm)
                form->paramArrayWithWebApi.set(fieldId(),
                                               Json(QLocale::c().toString(*moment, QStringLiteral("dd/MMM/yyyy hh:mm AP"))));
            return;
        }
    } else if (const std::optional<QDate> day = readFeedDay(v, now)) {
        form->dictionary.set(fieldId(), Json(QLocale::c().toString(*day, QStringLiteral("yyyy-MM-dd"))));
        if (webForm)
            form->paramArrayWithWebApi.set(fieldId(), Json(QLocale::c().toString(*day, QStringLiteral("dd/MMM/yyyy"))));
        return;
    }
    form->dictionary.set(fieldId(), Json(v));
}

void NFeedSelectionHandler::selectedOption(const std::optional<NFeedSelectDataHolder> &option)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (!option || !option->id) {
        clear();
        return;
    }
    const QString v = *option->id;
    writeOneValue(v);
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({v}));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), optionRecordJson(*option));
    form->refreshNFeedChildren(fieldId());
}

void NFeedSelectionHandler::selectedIds(const QStringList &ids)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (ids.isEmpty()) {
        clear();
        return;
    }
    const Json list = Json::fromStringList(ids);
    const bool standard = isStandard();
    if (form->paramArrayWithWebApi.isObject()) {
        const bool nested = row_ == Row::ColumnsMultiple && !standard;
        form->paramArrayWithWebApi.set(fieldId(), nested ? Json::array().append(list) : list);
    }
    if (standard)
        form->dictionary.set(fieldId(), list);
    else if (row_ == Row::ColumnsSingle)
        form->dictionary.set(fieldId(), namesOf({ids.first()}));
    else
        form->dictionary.set(fieldId(), namesOf(ids));
    form->nFeedStringFieldsValues.set(fieldId(), list);
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), list);
    form->refreshNFeedChildren(fieldId());
}
