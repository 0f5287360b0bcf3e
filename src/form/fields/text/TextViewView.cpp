#include "form/fields/text/TextViewView.h"

#include "form/fields/text/TextViewWidget.h"

using platform::Json;

TextViewView::TextViewView(const QString &fieldId, const std::optional<QString> &fieldDescription, bool isRequired,
                           std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                           const std::optional<QString> &defaultObject, const std::optional<Json> &qrCodeURL,
                           const std::optional<QColor> &textColor, const std::optional<QString> &userAssignedData,
                           const std::optional<QList<Json>> &validations)
    : TextFamilyField(fieldId, fieldDescription, isRequired, displayed, titleLabel, defaultObject, qrCodeURL, textColor,
                      userAssignedData, QStringLiteral("textarea"))
{
    setValidations(validations);
}

QWidget *TextViewView::makeWidget() { return new TextViewWidget(this); }
