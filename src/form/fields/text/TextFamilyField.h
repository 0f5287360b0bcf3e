#pragma once

#include "form/fields/ChromeFieldRecord.h"
#include "platform/core/Json.h"
#include "site/CommonValidation.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace platform {
class ViewController;
}

// The state shared by the single-line, number and multi-line text fields: the text, the
// title and its required mark, the description, the add-on rules and their last results,
// and whether the error area shows. The widget of a row reads all of it when it is made
// and reports the user's edits here, so a row scrolled away and back shows the same.
//
// The value is the text, or null when it is empty; every change of the text is reported
// through selection. Nothing limits or filters the text.
class TextFamilyField : public ChromeFieldRecord {
    Q_OBJECT
public:
    TextFamilyField(const QString &fieldId, const std::optional<QString> &fieldDescription, bool isRequired,
                    std::optional<bool> displayed, const std::optional<QString> &titleLabel,
                    const std::optional<QString> &defaultObject, const std::optional<platform::Json> &qrCodeURL,
                    const std::optional<QColor> &textColor, const std::optional<QString> &userAssignedData,
                    const QString &kind);

    std::optional<QString> fieldDescription;
    std::optional<bool> displayed;
    std::optional<QString> defaultObject;
    std::optional<platform::Json> qrCodeURL;
    std::optional<QColor> textColor;
    // What the form held for the field before the record was made; it beats the default.
    std::optional<QString> userAssignedData;
    const CommonValidation common;

    QString text() const { return text_; }
    std::optional<QString> descriptionHtml() const override { return fieldDescription; }

    // Stores the rules and judges them on the current text; a "required" result makes the
    // field required, whatever it says. The results are not shown here.
    void setValidations(const std::optional<QList<platform::Json>> &rules);
    // Judges the rules on the current text again and shows the outcome.
    virtual void refreshValidation();

    void applyInitialValue(bool notify) override;
    // The text changed by the form itself: the widget follows it, and with notify (or a
    // non-empty text) selection hears it.
    void textDidChange(bool notify);

    // ---- What the row's widget reports ----
    void userEdited(const QString &text);
    void editingEnded(const QString &text);

    // ---- The operations every row answers ----
    void resetView() override;
    void requiredField(bool required) override;
    bool checkIfDynamicFieldsValid() override;
    void refreshDynamicValidation() override { refreshValidation(); }
    platform::Json fieldValues() const override;

protected:
    virtual QList<platform::Json> evaluate(const QList<platform::Json> &rules, const QString &text) const;
    // The text is emptied (reset, cleared by the user): the password variant hides again.
    virtual void textEmptied() {}
    void setText(const QString &text);

private:
    void judgeCurrentText();
    QString text_;
};
