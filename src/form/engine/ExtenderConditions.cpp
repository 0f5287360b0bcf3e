#include "form/engine/ExtenderConditions.h"

#include "form/engine/ExtenderConditionWorkList.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "site/CommonValidation.h"
#include "site/DateFormatter.h"

#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

using platform::Json;

namespace {

enum class Family { MultiValue, Checkbox, SingleValue, Date, DateAndTime, Cascading, Attachment };

std::optional<Family> familyOf(const Json &condition)
{
    const std::optional<QString> type = condition["targetType"].string();
    if (!type)
        return std::nullopt;
    static const QHash<QString, Family> families = {
        {QStringLiteral("multiuserpicker"), Family::MultiValue},
        {QStringLiteral("components"), Family::MultiValue},
        {QStringLiteral("multiselect"), Family::MultiValue},
        {QStringLiteral("labels"), Family::MultiValue},
        {QStringLiteral("multicheckboxes"), Family::Checkbox},
        {QStringLiteral("priority"), Family::SingleValue},
        {QStringLiteral("singleselect"), Family::SingleValue},
        {QStringLiteral("userpicker"), Family::SingleValue},
        {QStringLiteral("textarea"), Family::SingleValue},
        {QStringLiteral("textfield"), Family::SingleValue},
        {QStringLiteral("urlfield"), Family::SingleValue},
        {QStringLiteral("radiobuttons"), Family::SingleValue},
        {QStringLiteral("numberfield"), Family::SingleValue},
        {QStringLiteral("datepicker"), Family::Date},
        {QStringLiteral("datetimepicker"), Family::DateAndTime},
        {QStringLiteral("cascadingselect"), Family::Cascading},
        {QStringLiteral("attachment"), Family::Attachment},
    };
    const auto it = families.constFind(type->toLower());
    if (it == families.constEnd())
        return std::nullopt;
    return *it;
}

bool isNotMet(Family family, const Json &condition, const FieldRecordList &stackView)
{
    switch (family) {
    case Family::MultiValue:
        return ExtenderConditions::checkMultiValueCondition(condition, stackView);
    case Family::Checkbox:
        return ExtenderConditions::checkCheckboxCondition(condition, stackView);
    case Family::SingleValue:
        return ExtenderConditions::checkSingleValueCondition(condition, stackView);
    case Family::Date:
        return ExtenderConditions::checkDateCondition(condition, stackView, ExtenderConditions::DateMode::Date);
    case Family::DateAndTime:
        return ExtenderConditions::checkDateCondition(condition, stackView,
                                                      ExtenderConditions::DateMode::DateAndTime);
    case Family::Cascading:
        return ExtenderConditions::checkCascadingCondition(condition, stackView);
    case Family::Attachment:
        return ExtenderConditions::checkAttachmentCondition(condition, stackView);
    }
    return true;
}

// The values of the condition's target; none when there is no target to read: no text
// "targetId", no record that carries it, or a hidden one.
std::optional<Json> targetValues(const Json &condition, const FieldRecordList &stackView)
{
    const std::optional<QString> id = condition["targetId"].string();
    if (!id)
        return std::nullopt;
    const FieldRecordList::Record target = stackView.find(*id);
    if (!target || target->isHidden())
        return std::nullopt;
    return target->fieldValues();
}

QString checkFunction(const Json &condition) { return condition["checkFunction"].stringValue().toLower(); }

// A list's entries as texts; an entry that is no text matches nothing. None for a value
// that is no list.
using Entries = QList<std::optional<QString>>;
std::optional<Entries> entriesOf(const Json &value)
{
    if (!value.isArray())
        return std::nullopt;
    Entries entries;
    for (const Json &element : value.elements())
        entries.append(element.string());
    return entries;
}

bool holds(const Entries &entries, const std::optional<QString> &text)
{
    return text && std::any_of(entries.begin(), entries.end(), [&](const std::optional<QString> &entry) {
               return entry == text;
           });
}

// The expected options: the text "value" of each element of an "expectedValue" list.
Entries expectedOptions(const Json &condition)
{
    Entries expected;
    const Json list = condition["expectedValue"];
    if (!list.isArray())
        return expected;
    for (const Json &element : list.elements())
        expected.append(element["value"].string());
    return expected;
}

enum class ListCheck { Any, Every, None, NotEmpty, All, Unknown };

// Whether a list target meets the check; values is the target's fieldValues.
bool listMet(ListCheck check, const Json &condition, const Json &values)
{
    const std::optional<Entries> checked = entriesOf(values["checked"]);
    if (!checked)
        return false;
    switch (check) {
    case ListCheck::Any: {
        const Entries expected = expectedOptions(condition);
        return std::any_of(expected.begin(), expected.end(),
                           [&](const std::optional<QString> &e) { return holds(*checked, e); });
    }
    case ListCheck::Every: {
        const Entries expected = expectedOptions(condition);
        return std::all_of(expected.begin(), expected.end(),
                           [&](const std::optional<QString> &e) { return holds(*checked, e); });
    }
    case ListCheck::None: {
        const Entries expected = expectedOptions(condition);
        return std::none_of(expected.begin(), expected.end(),
                            [&](const std::optional<QString> &e) { return holds(*checked, e); });
    }
    case ListCheck::NotEmpty:
        return !checked->isEmpty();
    case ListCheck::All: {
        const std::optional<Entries> all = entriesOf(values["allValues"]);
        return all && std::all_of(all->begin(), all->end(),
                                  [&](const std::optional<QString> &e) { return holds(*checked, e); });
    }
    case ListCheck::Unknown:
        break;
    }
    return false;
}

ListCheck multiValueCheck(const QString &name)
{
    if (name == QLatin1StringView("containsany"))
        return ListCheck::Any;
    if (name == QLatin1StringView("contains"))
        return ListCheck::Every;
    if (name == QLatin1StringView("doesnotcontain"))
        return ListCheck::None;
    if (name == QLatin1StringView("notempty"))
        return ListCheck::NotEmpty;
    if (name == QLatin1StringView("containsall"))
        return ListCheck::All;
    return ListCheck::Unknown;
}

ListCheck checkboxCheck(const QString &name)
{
    if (name == QLatin1StringView("anychecked"))
        return ListCheck::Any;
    if (name == QLatin1StringView("ischecked"))
        return ListCheck::Every;
    if (name == QLatin1StringView("isnotchecked"))
        return ListCheck::None;
    if (name == QLatin1StringView("allchecked"))
        return ListCheck::All;
    return ListCheck::Unknown;
}

// The expected text of a single value: the text itself, or the text "value" of an object.
QString expectedText(const Json &condition)
{
    const Json expected = condition["expectedValue"];
    if (expected.isObject())
        return expected["value"].stringValue();
    return expected.stringValue();
}

float numberOf(const QString &text) { return CommonValidation::singlePrecisionNumber(text).value_or(0.0f); }

bool singleValueMet(const Json &condition, const Json &values)
{
    const std::optional<QString> value = values["checked"].string();
    if (!value || value->isEmpty())
        return false;
    const QString check = checkFunction(condition);
    if (check == QLatin1StringView("isequal"))
        return value->toLower() == expectedText(condition).toLower();
    if (check == QLatin1StringView("notempty"))
        return true;
    if (check == QLatin1StringView("isgreaterthan"))
        return numberOf(*value) > numberOf(expectedText(condition));
    if (check == QLatin1StringView("islessthan"))
        return numberOf(*value) < numberOf(expectedText(condition));
    return false;
}

bool dateMet(const Json &condition, const Json &values, ExtenderConditions::DateMode mode)
{
    const std::optional<QString> value = values["date"].string();
    if (!value || value->isEmpty())
        return false;
    // The date field's own value formats. A day carries no zone, so both days are read in
    // one fixed zone (no local midnight can be missing); a moment carries its offset.
    const DateFormatter formatter(mode == ExtenderConditions::DateMode::Date
                                      ? QStringLiteral("yyyy-MM-dd")
                                      : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzzZZ"),
                                  QLocale::c(), QTimeZone::utc());
    const std::optional<QDateTime> date = formatter.date(*value);
    if (!date)
        return false;
    const QString check = checkFunction(condition);
    // A value that reads is all "notempty" asks; the condition carries no date to compare.
    if (check == QLatin1StringView("notempty"))
        return true;
    const std::optional<QDateTime> expected = formatter.date(condition["expectedValue"].stringValue());
    if (!expected)
        return false;
    if (check == QLatin1StringView("isequal"))
        return *date == *expected;
    if (check == QLatin1StringView("isdatelaterthan"))
        return *date > *expected;
    if (check == QLatin1StringView("isdateearlierthan"))
        return *date < *expected;
    return false;
}

bool cascadingMet(const Json &condition, const Json &values)
{
    const std::optional<QString> parent = values["parentValue"].string();
    const std::optional<QString> child = values["childValue"].string();
    if (!parent || !child)
        return false;
    const QString check = checkFunction(condition);
    if (check == QLatin1StringView("notempty"))
        return !parent->isEmpty();
    const Json expectedValue = condition["expectedValue"];
    const std::optional<QString> expected =
        expectedValue.isObject() ? expectedValue["value"].string() : std::optional<QString>();
    if (!expected)
        return false;
    if (check == QLatin1StringView("isequalcascadingparent"))
        return *expected == *parent;
    if (check == QLatin1StringView("isequalcascadingchild"))
        return *expected == *child;
    return false;
}

} // namespace

bool ExtenderConditions::checkMultiValueCondition(const Json &condition, const FieldRecordList &stackView)
{
    const std::optional<Json> values = targetValues(condition, stackView);
    return !values || !listMet(multiValueCheck(checkFunction(condition)), condition, *values);
}

bool ExtenderConditions::checkCheckboxCondition(const Json &condition, const FieldRecordList &stackView)
{
    const std::optional<Json> values = targetValues(condition, stackView);
    return !values || !listMet(checkboxCheck(checkFunction(condition)), condition, *values);
}

bool ExtenderConditions::checkSingleValueCondition(const Json &condition, const FieldRecordList &stackView)
{
    const std::optional<Json> values = targetValues(condition, stackView);
    return !values || !singleValueMet(condition, *values);
}

bool ExtenderConditions::checkDateCondition(const Json &condition, const FieldRecordList &stackView, DateMode mode)
{
    const std::optional<Json> values = targetValues(condition, stackView);
    return !values || !dateMet(condition, *values, mode);
}

bool ExtenderConditions::checkCascadingCondition(const Json &condition, const FieldRecordList &stackView)
{
    const std::optional<Json> values = targetValues(condition, stackView);
    return !values || !cascadingMet(condition, *values);
}

bool ExtenderConditions::checkAttachmentCondition(const Json &condition, const FieldRecordList &stackView)
{
    const std::optional<Json> values = targetValues(condition, stackView);
    if (!values || checkFunction(condition) != QLatin1StringView("notempty"))
        return true;
    const std::optional<bool> empty = (*values)["empty"].boolean();
    return !empty || *empty;
}

bool ExtenderConditions::isHiddenByExtenderConditions(const std::optional<QList<Json>> &groups,
                                                      const FieldRecordList &stackView)
{
    if (!groups)
        return false;
    bool anyVerdict = false;
    for (const Json &group : *groups) {
        // An element that is no list is an empty group.
        bool groupHasVerdict = false;
        bool groupMet = true;
        for (const Json &condition : group.isArray() ? group.elements() : QList<Json>()) {
            const std::optional<Family> family = familyOf(condition);
            if (!family)
                continue;
            groupHasVerdict = true;
            if (isNotMet(*family, condition, stackView)) {
                groupMet = false;
                break;
            }
        }
        anyVerdict = anyVerdict || groupHasVerdict;
        if (groupHasVerdict && groupMet)
            return false;
    }
    return anyVerdict;
}

void ExtenderConditions::applyExtenderConditions(const Table &table, FieldRecordList &stackView)
{
    if (table.isEmpty())
        return;
    ExtenderConditionWorkList workList(table, stackView);
    workList.judgeAll();
}

QStringList ExtenderConditions::targetIds(const std::optional<QList<Json>> &groups)
{
    QStringList ids;
    if (!groups)
        return ids;
    QSet<QString> seen;
    for (const Json &group : *groups) {
        if (!group.isArray())
            continue;
        for (const Json &condition : group.elements()) {
            const std::optional<QString> id = condition["targetId"].string();
            if (!id || !familyOf(condition) || seen.contains(*id))
                continue;
            seen.insert(*id);
            ids.append(*id);
        }
    }
    return ids;
}
