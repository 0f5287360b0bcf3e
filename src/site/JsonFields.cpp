#include "site/JsonFields.h"

#include <cmath>
#include <limits>

using platform::Json;

std::optional<QString> JsonFields::text(const Json &value)
{
    switch (value.type()) {
    case Json::Type::String:
    case Json::Type::Integer:
    case Json::Type::Double:
    case Json::Type::Bool:
        return value.asText();
    default:
        return std::nullopt;
    }
}

std::optional<qint64> JsonFields::integer(const Json &value)
{
    if (value.isInteger())
        return value.integer();
    if (value.isDouble()) {
        const double number = value.doubleValue();
        // The bounds keep the conversion defined; a fraction is not an integer.
        if (std::isfinite(number) && number == std::trunc(number)
            && number >= double(std::numeric_limits<qint64>::min())
            && number < double(std::numeric_limits<qint64>::max()))
            return qint64(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.stringValue().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<bool> JsonFields::boolean(const Json &value)
{
    if (value.isBool())
        return value.boolValue();
    if (value.isString()) {
        const QString text = value.stringValue().trimmed();
        if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

std::optional<QStringList> JsonFields::texts(const Json &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const Json &element : value.elements())
        if (const std::optional<QString> one = text(element))
            list.append(*one);
    return list;
}

std::optional<Json> JsonFields::value(const Json &value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}
