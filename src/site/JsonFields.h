#pragma once

#include "platform/core/Json.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Reads one field of a list record from the site's JSON. An absent key and a null value
// both give nothing, so a record keeps "not sent" apart from "sent empty"; values the
// sites spell in more than one way (ids as numbers or as text) are taken in either form.
class JsonFields {
public:
    JsonFields() = delete;

    // A text, or the text of a number or Boolean; nothing for null, arrays and objects.
    static std::optional<QString> text(const platform::Json &value);
    // An integer, a floating number without fraction, or a text holding a whole number.
    static std::optional<qint64> integer(const platform::Json &value);
    // A Boolean, or the text "true" or "false" in any case.
    static std::optional<bool> boolean(const platform::Json &value);
    // An array's texts (its elements read by text(), the others skipped); nothing when the
    // value is no array.
    static std::optional<QStringList> texts(const platform::Json &value);
    // The value itself; nothing for null.
    static std::optional<platform::Json> value(const platform::Json &value);
};
