#pragma once

#include "ChoiceFieldsFixture.h"

#include "form/fields/choice/LabelPicker.h"

#include <QStringList>

// Labels fields on the choice fields' form, with what each reported written down.
class LabelPickerFixture : public ChoiceFieldsFixture {
protected:
    // A labels field made from the field JSON with a recording value handler, the way the
    // engine makes it; shown as the form's next row when onScreen.
    std::shared_ptr<LabelPicker> labelPicker(const char *field,
                                             const std::optional<LabelPicker::Labels> &kept = std::nullopt,
                                             bool onScreen = false)
    {
        return wired(std::make_shared<LabelPicker>(parse(field), std::nullopt, kept), onScreen);
    }

    static LabelPickerDataHolder label(std::optional<QString> text, std::optional<QString> html = std::nullopt)
    {
        LabelPickerDataHolder l;
        l.label = std::move(text);
        l.html = std::move(html);
        return l;
    }

    static QStringList chipTexts(const LabelPicker::Labels &labels)
    {
        QStringList texts;
        for (const LabelPickerDataHolder &l : labels)
            texts.append(LabelPicker::chipText(l));
        return texts;
    }

    // The "label" of each record of a reported list.
    static QStringList reportedLabels(const platform::Json &report)
    {
        QStringList texts;
        for (const platform::Json &record : report.elements())
            texts.append(record["label"].string().value_or(QStringLiteral("-")));
        return texts;
    }
};
