#pragma once

#include "form/fields/text/TextFamilyField.h"

// A one-line text field of the form ("summary", "environment", text and URL custom fields).
// A URL field gains the rule {"name": "url"}. The password variant (never made by the form
// itself) starts masked and shows the password glyph on its description button.
class TextFieldView : public TextFamilyField {
    Q_OBJECT
public:
    TextFieldView(const QString &fieldId, const std::optional<QString> &fieldDescription, bool isRequired,
                  std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                  const std::optional<QString> &defaultObject, const std::optional<platform::Json> &qrCodeURL,
                  const std::optional<QColor> &textColor, const QList<platform::Json> &validations, bool isUrl,
                  const std::optional<QString> &userAssignedData, std::optional<bool> isPassword = std::nullopt);

    // Absent: an ordinary field; present: the password variant, masked while true.
    std::optional<bool> isPassword;
    // Whether the text is masked right now.
    bool secureTextEntry() const { return secure_; }
    // Digits and punctuation first on an on-screen keyboard.
    virtual bool numericKeyboard() const { return false; }

    void setValidations(const std::optional<QList<platform::Json>> &rules, bool isUrl);

    QWidget *makeWidget() override;

protected:
    TextFieldView(const QString &fieldId, const std::optional<QString> &fieldDescription, bool isRequired,
                  std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                  const std::optional<QString> &defaultObject, const std::optional<platform::Json> &qrCodeURL,
                  const std::optional<QColor> &textColor, const std::optional<QString> &userAssignedData,
                  std::optional<bool> isPassword, const QString &kind);
    void textEmptied() override;

private:
    bool secure_ = false;
};
