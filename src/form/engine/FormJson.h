#pragma once

#include "platform/core/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

// Small readings of JSON that several parts of the form engine share.
namespace formjson {

inline const QString customFieldPrefix = QStringLiteral("customfield_");

// A list of texts as JSON.
inline platform::Json textList(const QStringList &texts) { return platform::Json::fromStringList(texts); }

// The decimal text of a whole number, nothing for any other value.
inline std::optional<QString> wholeNumberText(const platform::Json &value)
{
    if (!value.isInteger())
        return std::nullopt;
    return QString::number(value.intValue());
}

} // namespace formjson
