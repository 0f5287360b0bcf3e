#pragma once

#include "platform/core/Json.h"
#include "site/MultiSingleSelectDataHolder.h"
#include "site/UserInfo.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Common;
class DateFormatter;

// The add-on validation rules of form fields ("validations": {"name", "details"} objects),
// judged into results {"key": rule name, "value": message, "valid": bool}, one per known
// rule in rule order (unknown or nameless rules give none). The add-on only runs its rules
// on cloud sites, so any other site gets no results and every value counts as valid.
// Nothing here keeps state; each call reads the stored site afresh.
class CommonValidation {
public:
    explicit CommonValidation(const Common &common);
    explicit CommonValidation(std::shared_ptr<UserInfo> entityInfo);

    // Text fields: "required", "url", "email", "minLength", "maxLength", "contains".
    QList<platform::Json> validateText(const QList<platform::Json> &rules, const QString &value) const;
    // Number fields: "required", "integer", "minNumber", "maxNumber".
    QList<platform::Json> validateNumber(const QList<platform::Json> &rules, const QString &value) const;
    // Date fields: "required" and the after/before rules; value and limits are read with
    // formatter (an empty value is no date, and then every limit rule fails).
    QList<platform::Json> validateDate(const QList<platform::Json> &rules, const QString &value,
                                       const DateFormatter &formatter) const;
    // Choice fields: "required", "minItemsCount", "maxItemsCount"; selectedCount is decimal.
    QList<platform::Json> validateSelection(const QList<platform::Json> &rules, const QString &selectedCount,
                                            bool isCheckbox) const;
    // Cascading fields: "required" and "isChildRequired" for the parents it lists.
    QList<platform::Json> validateCascadingSelect(const QList<platform::Json> &rules,
                                                  const std::optional<MultiSingleSelectDataHolder> &value,
                                                  bool childChosen) const;

    // The number of failed results (a "valid" that is the boolean false) and the message to
    // show: the first failure's, except that the generic required message gives way to the
    // next failure's.
    struct Summary {
        int failures = 0;
        QString message;
    };
    static Summary validationSummary(const QList<platform::Json> &results);

    // ---- The readings the rules share, for the tests and the field views ----
    // A decimal integer with an optional sign, ASCII digits only, within 64 bits.
    static std::optional<qint64> wholeNumber(const QString &text);
    // A 32-bit floating-point number in C notation; the whole text must be used.
    static std::optional<float> singlePrecisionNumber(const QString &text);
    // A double in C notation that JSON can carry: no infinity, no NaN, nothing out of range.
    static std::optional<double> finiteNumber(const QString &text);
    // Whether a scheme address ("https://...") or a "www." address is anywhere in text.
    static bool containsLink(const QString &text);
    // Canonically equal texts (a precomposed letter equals the letter with its mark).
    static bool canonicallyEqual(const QString &a, const QString &b);

private:
    bool gateOpen(const QList<platform::Json> &rules) const;
    std::shared_ptr<UserInfo> entityInfo_;
};
