#pragma once

#include "form/engine/SelectionHandler.h"

#include <optional>

// The text of a text, text-area or number field; also the two handlers of a plain "text"
// field, which never belong to the extender form. The record reports its text, or null
// when the field is empty.
//
// A text of one or two characters is still being typed: the data-feed fields that depend
// on it drop their choice at once but ask for options only for longer (or no) text.
class TextSelectionHandler : public SelectionHandler {
public:
    enum class Row { Text, TextArea, Number, NumberOfTextField, TextOfTextField };

    TextSelectionHandler(Row row, const Capture &capture);

    void selected(const std::optional<QString> &text);
    void report(const platform::Json &value) override;

    QString extenderFieldKind() const;

    // A number as the REST body takes it: the whole text in the POSIX form (optional sign,
    // digits with "." as the decimal point, optional exponent), finite; none otherwise.
    static std::optional<double> readNumber(const QString &text);

private:
    bool isNumber() const { return row_ == Row::Number || row_ == Row::NumberOfTextField; }
    void storeNumber(const QString &text);
    void followDependants(const std::optional<QString> &text);

    Row row_;
};
