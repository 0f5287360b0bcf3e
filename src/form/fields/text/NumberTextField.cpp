#include "form/fields/text/NumberTextField.h"

using platform::Json;

NumberTextField::NumberTextField(const std::optional<QString> &fieldId, const std::optional<QString> &fieldDescription,
                                 bool isRequired, std::optional<bool> displayed,
                                 const std::optional<QString> &titleLabel, const std::optional<QString> &defaultObject,
                                 const std::optional<Json> &qrCodeURL, const std::optional<QColor> &textColor,
                                 const std::optional<QString> &userAssignedData, std::optional<bool> isPassword,
                                 const std::optional<QList<Json>> &validations)
    : TextFieldView(fieldId.value_or(QString()), fieldDescription, isRequired, displayed, titleLabel, defaultObject,
                    qrCodeURL, textColor, userAssignedData, isPassword, QStringLiteral("number"))
{
    // Never a URL rule: a number field is no address.
    TextFamilyField::setValidations(validations);
}

QList<Json> NumberTextField::evaluate(const QList<Json> &rules, const QString &text) const
{
    return common.validateNumber(rules, text);
}
