#include "site/CommonValidation.h"

#include "site/Bundle.h"
#include "site/Common.h"
#include "site/DateFormatter.h"
#include "site/GlobalVariables.h"

#include <QRegularExpression>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <limits>

using platform::Json;

namespace {

Json result(const QString &key, const QString &message, bool valid)
{
    return Json::object().set("key", Json(key)).set("value", Json(message)).set("valid", Json(valid));
}

// The rule's "details" when it is text; fallback otherwise.
QString detailsText(const Json &rule, const QString &fallback)
{
    const std::optional<QString> text = rule["details"].string();
    return text ? *text : fallback;
}

QString formatted(const char *key, const QString &argument)
{
    return Bundle::localized(QString::fromLatin1(key)).arg(argument);
}

QString normalizedLower(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C);
}

// A rule of a date field: the limit in the rule and the comparison it asks for.
struct DateRule {
    const char *name;
    bool insideDateTime;
    bool after;
    const char *messageKey;
};

constexpr DateRule kDateRules[] = {
    {"isAfterForDate", false, true, "isAfterForDate"},
    {"isBeforeForDate", false, false, "isBeforeForDate"},
    {"isAfterForDateTime", true, true, "isAfterForDate"},
    {"isBeforeForDateTime", true, false, "isBeforeForDate"},
};

} // namespace

CommonValidation::CommonValidation(const Common &common) : entityInfo_(common.entityInfo) {}

CommonValidation::CommonValidation(std::shared_ptr<UserInfo> entityInfo) : entityInfo_(std::move(entityInfo)) {}

bool CommonValidation::gateOpen(const QList<Json> &rules) const
{
    if (!entityInfo_ || !entityInfo_->url || !Common::isCloudSite(*entityInfo_->url))
        return false;
    return !rules.isEmpty();
}

namespace {

// The C notation whatever the locale, the whole text used. from_chars takes a "-" but no
// "+"; a "+" may lead but must be followed by a digit. outOfRange tells a number too large
// or too small for T from text that is none.
template <typename T, typename... Format>
std::optional<T> strictNumberReading(const QString &text, bool *outOfRange, Format... format)
{
    *outOfRange = false;
    const QByteArray bytes = text.toLatin1();
    if (text.isEmpty() || bytes.size() != text.size())
        return std::nullopt;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    if (*begin == '+')
        ++begin;
    if (begin == end || *begin == '+' || (*begin == '-' && begin != bytes.constData()))
        return std::nullopt;
    T value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, format...);
    if (ptr != end)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        *outOfRange = true;
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

template <typename T, typename... Format>
std::optional<T> strictNumber(const QString &text, Format... format)
{
    bool outOfRange = false;
    return strictNumberReading<T>(text, &outOfRange, format...);
}

// A number the limit rules compare in single precision. One beyond it is no unreadable
// text: "1e39" is above every maximum and "-1e39" below every minimum, so it counts as the
// infinity of its sign, and one too small for it as the zero it rounds to.
std::optional<float> commonValidationComparedNumber(const QString &text)
{
    bool outOfRange = false;
    if (const std::optional<float> number = strictNumberReading<float>(text, &outOfRange, std::chars_format::general))
        return number;
    if (!outOfRange)
        return std::nullopt;
    const bool negative = text.startsWith(QLatin1Char('-'));
    long double wide = 0;
    if (const std::optional<long double> read =
            strictNumberReading<long double>(text, &outOfRange, std::chars_format::general))
        wide = *read;
    else
        // Beyond even the widest reading: its exponent says which way.
        wide = text.contains(QLatin1String("e-"), Qt::CaseInsensitive) ? 0.0L : 1.0e300L;
    if (std::fabs(wide) <= std::numeric_limits<float>::max())
        return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

} // namespace

std::optional<qint64> CommonValidation::wholeNumber(const QString &text) { return strictNumber<qint64>(text, 10); }

std::optional<float> CommonValidation::singlePrecisionNumber(const QString &text)
{
    return strictNumber<float>(text, std::chars_format::general);
}

std::optional<double> CommonValidation::finiteNumber(const QString &text)
{
    const std::optional<double> number = strictNumber<double>(text, std::chars_format::general);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

bool CommonValidation::containsLink(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    static const QRegularExpression www(QStringLiteral("^www\\.[^.]+\\..+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("[\\s<>\"]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    for (QString word : words) {
        // A sentence's punctuation is no part of the address it ends.
        while (!word.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(word.back()))
            word.chop(1);
        QString candidate;
        if (scheme.match(word).hasMatch())
            candidate = word;
        else if (www.match(word).hasMatch())
            candidate = QStringLiteral("http://") + word;
        else
            continue;
        const QUrl url(candidate, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            return true;
    }
    return false;
}

bool CommonValidation::canonicallyEqual(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QList<Json> CommonValidation::validateText(const QList<Json> &rules, const QString &value) const
{
    QList<Json> results;
    if (!gateOpen(rules))
        return results;
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    const int length = GlobalVariables::composedCharacterCount(value);
    for (const Json &rule : rules) {
        const std::optional<QString> name = rule["name"].string();
        if (!name)
            continue;
        if (*name == QLatin1String("required")) {
            results.append(result(*name, Bundle::localized(QStringLiteral("isRequiredMessage")), !value.isEmpty()));
        } else if (*name == QLatin1String("url")) {
            results.append(result(*name, Bundle::localized(QStringLiteral("isUrl")),
                                  value.isEmpty() || containsLink(value)));
        } else if (*name == QLatin1String("email")) {
            // An empty field is the required rule's business.
            results.append(result(*name, Bundle::localized(QStringLiteral("isValidEmail")),
                                  value.isEmpty() || email.match(value.trimmed()).hasMatch()));
        } else if (*name == QLatin1String("minLength") || *name == QLatin1String("maxLength")) {
            const QString limitText = detailsText(rule, QStringLiteral("0"));
            const qint64 limit = wholeNumber(rule["details"].stringValue()).value_or(0);
            const bool valid = *name == QLatin1String("minLength") ? length >= limit : length <= limit;
            results.append(result(*name, formatted(name->toLatin1().constData(), limitText), valid));
        } else if (*name == QLatin1String("contains")) {
            const QString needle = detailsText(rule, QString());
            const bool valid = !needle.isEmpty() && normalizedLower(value).contains(normalizedLower(needle));
            results.append(result(*name, formatted("mustContains", QLatin1Char('"') + needle + QLatin1Char('"')), valid));
        }
    }
    return results;
}

QList<Json> CommonValidation::validateNumber(const QList<Json> &rules, const QString &value) const
{
    QList<Json> results;
    if (!gateOpen(rules))
        return results;
    for (const Json &rule : rules) {
        const std::optional<QString> name = rule["name"].string();
        if (!name)
            continue;
        if (*name == QLatin1String("required")) {
            results.append(result(*name, Bundle::localized(QStringLiteral("isRequiredMessage")), !value.isEmpty()));
        } else if (*name == QLatin1String("integer")) {
            results.append(result(*name, Bundle::localized(QStringLiteral("isNumber")), wholeNumber(value).has_value()));
        } else if (*name == QLatin1String("minNumber") || *name == QLatin1String("maxNumber")) {
            const QString limitText = detailsText(rule, QStringLiteral("0"));
            const float limit = commonValidationComparedNumber(limitText).value_or(0.0f);
            const float number = commonValidationComparedNumber(value).value_or(0.0f);
            const bool isMin = *name == QLatin1String("minNumber");
            const bool valid = isMin ? limit <= number : number <= limit;
            results.append(result(*name, formatted(isMin ? "isMinNumber" : "isMaxNumber", limitText), valid));
        }
    }
    return results;
}

QList<Json> CommonValidation::validateDate(const QList<Json> &rules, const QString &value,
                                           const DateFormatter &formatter) const
{
    QList<Json> results;
    if (!gateOpen(rules))
        return results;
    const std::optional<QDateTime> chosen = formatter.date(value);
    for (const Json &rule : rules) {
        const std::optional<QString> name = rule["name"].string();
        if (!name)
            continue;
        if (*name == QLatin1String("required")) {
            results.append(result(*name, Bundle::localized(QStringLiteral("isRequiredMessage")), !value.isEmpty()));
            continue;
        }
        for (const DateRule &dateRule : kDateRules) {
            if (*name != QLatin1String(dateRule.name))
                continue;
            const Json holder = dateRule.insideDateTime ? rule["details"]["dateTime"] : rule["details"];
            const std::optional<QString> limitText = holder.string();
            const std::optional<QDateTime> limit = formatter.date(limitText.value_or(QString()));
            bool valid = false;
            if (chosen && limit)
                valid = dateRule.after ? *chosen > *limit : *chosen < *limit;
            results.append(result(*name, formatted(dateRule.messageKey, limitText.value_or(QStringLiteral("0"))), valid));
        }
    }
    return results;
}

QList<Json> CommonValidation::validateSelection(const QList<Json> &rules, const QString &selectedCount,
                                                bool isCheckbox) const
{
    QList<Json> results;
    if (!gateOpen(rules))
        return results;
    const qint64 count = wholeNumber(selectedCount).value_or(0);
    for (const Json &rule : rules) {
        const std::optional<QString> name = rule["name"].string();
        if (!name)
            continue;
        if (*name == QLatin1String("required")) {
            results.append(result(*name, Bundle::localized(QStringLiteral("isRequiredMessage")),
                                  selectedCount != QLatin1String("0")));
        } else if (*name == QLatin1String("minItemsCount") || *name == QLatin1String("maxItemsCount")) {
            const QString limitText = detailsText(rule, QStringLiteral("0"));
            const qint64 limit = wholeNumber(limitText).value_or(0);
            const bool isMin = *name == QLatin1String("minItemsCount");
            const char *key = isMin ? (isCheckbox ? "mustChooseAtLeastCheckBox" : "minItemCount") : "maxItemCount";
            results.append(result(*name, formatted(key, limitText), isMin ? count >= limit : count <= limit));
        }
    }
    return results;
}

QList<Json> CommonValidation::validateCascadingSelect(const QList<Json> &rules,
                                                      const std::optional<MultiSingleSelectDataHolder> &value,
                                                      bool childChosen) const
{
    QList<Json> results;
    if (!gateOpen(rules))
        return results;
    for (const Json &rule : rules) {
        const std::optional<QString> name = rule["name"].string();
        if (!name)
            continue;
        if (*name == QLatin1String("required")) {
            results.append(result(*name, Bundle::localized(QStringLiteral("isRequiredMessage")), value.has_value()));
        } else if (*name == QLatin1String("isChildRequired")) {
            // The field passes no parent for its "none" entry: a parent valued "None" is real.
            if (!value || value->none || !value->value || !value->label || !rule["details"].isArray())
                continue;
            for (const Json &parent : rule["details"].elements()) {
                const std::optional<QString> label = parent["label"].string();
                if (!label || !canonicallyEqual(*label, *value->label))
                    continue;
                const QString message = Bundle::localized(QStringLiteral("isRequiredCascadeChild")) +
                                        QStringLiteral(" (") + *value->label + QLatin1Char(')');
                results.append(result(*name, message, childChosen));
                break;
            }
        }
    }
    return results;
}

CommonValidation::Summary CommonValidation::validationSummary(const QList<Json> &results)
{
    Summary summary;
    const QString required = Bundle::localized(QStringLiteral("isRequiredMessage"));
    for (const Json &entry : results) {
        const std::optional<bool> valid = entry["valid"].boolean();
        if (!valid || *valid)
            continue;
        ++summary.failures;
        if (summary.message.isEmpty() || canonicallyEqual(summary.message, required))
            summary.message = entry["value"].stringValue();
    }
    return summary;
}
