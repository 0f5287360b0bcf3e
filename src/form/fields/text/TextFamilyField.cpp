#include "form/fields/text/TextFamilyField.h"

#include "site/Common.h"

using platform::Json;

namespace {
Json textValue(const QString &text) { return text.isEmpty() ? Json() : Json(text); }

// The record's definition names the field as the form does, so whoever lists the field's
// value beside its title (the extender add-on's value list) reads the title shown.
Json definitionOf(const QString &fieldId, const std::optional<QString> &titleLabel)
{
    Json definition = Json::object().set("fieldId", Json(fieldId));
    if (titleLabel)
        definition.set("name", Json(*titleLabel));
    return definition;
}
} // namespace

TextFamilyField::TextFamilyField(const QString &fieldId, const std::optional<QString> &fieldDescription,
                                 bool isRequired, std::optional<bool> displayed,
                                 const std::optional<QString> &titleLabel, const std::optional<QString> &defaultObject,
                                 const std::optional<Json> &qrCodeURL, const std::optional<QColor> &textColor,
                                 const std::optional<QString> &userAssignedData, const QString &kind)
    : ChromeFieldRecord(fieldId, definitionOf(fieldId, titleLabel), kind, titleLabel),
      fieldDescription(fieldDescription), displayed(displayed), defaultObject(defaultObject), qrCodeURL(qrCodeURL),
      textColor(textColor), userAssignedData(userAssignedData), common(Common())
{
    if (isRequired)
        requireOfItsOwn();
}

void TextFamilyField::setText(const QString &text)
{
    text_ = text;
}

QList<Json> TextFamilyField::evaluate(const QList<Json> &rules, const QString &text) const
{
    return common.validateText(rules, text);
}

void TextFamilyField::setValidations(const std::optional<QList<Json>> &rules)
{
    if (!rules)
        return;
    Json list = Json::array();
    for (const Json &rule : *rules)
        list.append(rule);
    validations = list;
    dynamicFieldCloudValidation = evaluate(*rules, text_);
    for (const Json &result : dynamicFieldCloudValidation) {
        if (result["key"].stringValue() == QLatin1String("required"))
            requireOfItsOwn();
    }
}

void TextFamilyField::judgeCurrentText()
{
    dynamicFieldCloudValidation = evaluate(validations.elements(), text_);
}

void TextFamilyField::refreshValidation()
{
    if (validations.size() == 0)
        return;
    judgeCurrentText();
    errorShown_ = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    emit presentationChanged();
}

void TextFamilyField::applyInitialValue(bool notify)
{
    if (defaultObject)
        setText(*defaultObject);
    if (userAssignedData)
        setText(*userAssignedData);
    requiredField(isRequired());
    textDidChange(notify);
}

void TextFamilyField::textDidChange(bool notify)
{
    if (validations.size() > 0) {
        judgeCurrentText();
        // A shown outcome follows the text, so a mended value does not keep its old error.
        if (errorShown_)
            errorShown_ = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    }
    emit presentationChanged();
    const bool report = selection && (notify || !text_.isEmpty());
    setValue(textValue(text_), report);
}

void TextFamilyField::userEdited(const QString &text)
{
    if (text == text_)
        return;
    setText(text);
    if (validations.size() > 0) {
        judgeCurrentText();
        if (errorShown_) {
            errorShown_ = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
            emit presentationChanged();
        }
    }
    setValue(textValue(text_), true);
}

void TextFamilyField::editingEnded(const QString &text)
{
    setText(text);
    if (text_.isEmpty())
        textEmptied();
    textDidChange(true);
}

void TextFamilyField::resetView()
{
    const QuietReports quiet(*this);
    setText(QString());
    userAssignedData.reset();
    textEmptied();
    textDidChange(true);
}

void TextFamilyField::requiredField(bool required)
{
    applyRequiredMark(required);
    emit presentationChanged();
}

bool TextFamilyField::checkIfDynamicFieldsValid()
{
    if (validations.size() == 0)
        return true;
    // Judged on the value the form will send, whatever the form refreshed before.
    judgeCurrentText();
    const bool failing = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    errorShown_ = failing;
    emit presentationChanged();
    return !failing;
}

Json TextFamilyField::fieldValues() const { return Json::object().set("checked", Json(text_)); }
