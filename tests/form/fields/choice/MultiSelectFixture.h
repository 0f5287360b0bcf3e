#pragma once

#include "ChoiceFieldsFixture.h"

#include "form/fields/choice/MultiSelect.h"

#include <QStringList>

// Multi-select fields on the choice fields' form, with what each reported written down.
class MultiSelectFixture : public ChoiceFieldsFixture {
protected:
    // A multi-select made from the field JSON, with a recording value handler and the
    // engine's open action installed; shown as the form's next row when onScreen.
    std::shared_ptr<MultiSelect> multiSelect(const platform::Json &field,
                                             const std::optional<MultiSelect::Options> &kept = std::nullopt,
                                             bool onScreen = true, platform::ViewController *mainController = nullptr,
                                             bool isEdit = false)
    {
        auto record = std::make_shared<MultiSelect>(field, std::nullopt, kept, mainController, isEdit);
        if (onScreen)
            records.append(record);
        record->installSelection([this](const platform::Json &value) { reports.append(value); });
        MultiSelect *raw = record.get();
        record->action = [raw](bool) { raw->presentOptionsPopUp(); };
        QCoreApplication::processEvents();
        return record;
    }

    // The values of a reported list of option records.
    static QStringList valuesOf(const platform::Json &report)
    {
        QStringList values;
        for (const platform::Json &option : report.elements())
            values.append(option["value"].string().value_or(QStringLiteral("?")));
        return values;
    }

    static QStringList texts(const platform::Json &list)
    {
        QStringList values;
        for (const platform::Json &value : list.elements())
            values.append(value.stringValue());
        return values;
    }

    static QStringList labelsOf(const MultiSelect::Options &options)
    {
        QStringList labels;
        for (const MultiSingleSelectDataHolder &option : options)
            labels.append(option.label.value_or(QStringLiteral("?")));
        return labels;
    }

    static MultiSingleSelectDataHolder option(std::optional<QString> value, std::optional<QString> label)
    {
        MultiSingleSelectDataHolder o;
        o.value = std::move(value);
        o.label = std::move(label);
        return o;
    }
};
