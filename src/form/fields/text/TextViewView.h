#pragma once

#include "form/fields/text/TextFamilyField.h"

// A multi-line text field ("description", "textarea" and the text-area custom field): the
// row grows and shrinks with its text, line by line, without a limit.
class TextViewView : public TextFamilyField {
    Q_OBJECT
public:
    TextViewView(const QString &fieldId, const std::optional<QString> &fieldDescription, bool isRequired,
                 std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                 const std::optional<QString> &defaultObject, const std::optional<platform::Json> &qrCodeURL,
                 const std::optional<QColor> &textColor, const std::optional<QString> &userAssignedData,
                 const std::optional<QList<platform::Json>> &validations);

    QWidget *makeWidget() override;
};
