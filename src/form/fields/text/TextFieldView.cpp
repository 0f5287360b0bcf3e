#include "form/fields/text/TextFieldView.h"

#include "form/fields/text/TextFieldWidget.h"

using platform::Json;

TextFieldView::TextFieldView(const QString &fieldId, const std::optional<QString> &fieldDescription, bool isRequired,
                             std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                             const std::optional<QString> &defaultObject, const std::optional<Json> &qrCodeURL,
                             const std::optional<QColor> &textColor, const QList<Json> &validations, bool isUrl,
                             const std::optional<QString> &userAssignedData, std::optional<bool> isPassword)
    : TextFieldView(fieldId, fieldDescription, isRequired, displayed, titleLabel, defaultObject, qrCodeURL, textColor,
                    userAssignedData, isPassword, QStringLiteral("textfield"))
{
    setValidations(validations, isUrl);
}

TextFieldView::TextFieldView(const QString &fieldId, const std::optional<QString> &fieldDescription, bool isRequired,
                             std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                             const std::optional<QString> &defaultObject, const std::optional<Json> &qrCodeURL,
                             const std::optional<QColor> &textColor, const std::optional<QString> &userAssignedData,
                             std::optional<bool> isPassword, const QString &kind)
    : TextFamilyField(fieldId, fieldDescription, isRequired, displayed, titleLabel, defaultObject, qrCodeURL, textColor,
                      userAssignedData, kind),
      isPassword(isPassword), secure_(isPassword.value_or(false))
{
}

void TextFieldView::setValidations(const std::optional<QList<Json>> &rules, bool isUrl)
{
    if (!rules)
        return;
    QList<Json> all = *rules;
    if (isUrl)
        all.append(Json::object().set("name", Json("url")));
    TextFamilyField::setValidations(all);
}

void TextFieldView::textEmptied()
{
    if (!isPassword)
        return;
    isPassword = false;
    secure_ = true;
}

QWidget *TextFieldView::makeWidget() { return new TextFieldWidget(this); }
