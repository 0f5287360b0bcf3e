#pragma once

#include "form/fields/text/TextFieldView.h"

// A number field: a one-line text field with a numeric keyboard that keeps whatever is
// typed or pasted ("12abc" stays "12abc"); only the number rules judge whether it is one.
class NumberTextField : public TextFieldView {
    Q_OBJECT
public:
    NumberTextField(const std::optional<QString> &fieldId, const std::optional<QString> &fieldDescription,
                    bool isRequired, std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                    const std::optional<QString> &defaultObject, const std::optional<platform::Json> &qrCodeURL,
                    const std::optional<QColor> &textColor, const std::optional<QString> &userAssignedData,
                    std::optional<bool> isPassword, const std::optional<QList<platform::Json>> &validations);

    bool numericKeyboard() const override { return true; }

protected:
    QList<platform::Json> evaluate(const QList<platform::Json> &rules, const QString &text) const override;
};
