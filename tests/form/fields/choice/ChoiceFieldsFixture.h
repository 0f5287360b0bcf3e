#pragma once

#include "support/FieldViewsFixture.h"

#include "form/fields/choice/CascadingPicker.h"
#include "form/fields/choice/CheckBox.h"
#include "form/fields/choice/RadioBox.h"
#include "form/fields/choice/SingleSelect.h"

// Choice fields on the form rows' fixture, with a single select made the way the engine
// makes and wires it.
class ChoiceFieldsFixture : public FieldViewsFixture {
protected:
    static platform::Json parse(const char *text) { return platform::Json::parse(QByteArray(text)); }

    // A single select made from the field JSON, with a recording value handler installed
    // the way the engine installs it; shown as the form's next row when onScreen.
    std::shared_ptr<SingleSelect> singleSelect(const platform::Json &field, bool organisation = false,
                                               const std::optional<MultiSingleSelectDataHolder> &kept = std::nullopt,
                                               bool onScreen = true)
    {
        auto record = std::make_shared<SingleSelect>(field, organisation, std::nullopt, kept, nullptr, false);
        if (onScreen)
            records.append(record);
        record->installSelection([this](const platform::Json &value) { reports.append(value); });
        SingleSelect *raw = record.get();
        record->action = [raw](bool) { raw->presentOptionsPopUp(); };
        QCoreApplication::processEvents();
        return record;
    }

    // A record wired the way the engine wires it, with a recording value handler; shown as
    // the form's next row when onScreen.
    template <typename R>
    std::shared_ptr<R> wired(std::shared_ptr<R> record, bool onScreen)
    {
        if (onScreen)
            records.append(record);
        record->installSelection([this](const platform::Json &value) { reports.append(value); });
        QCoreApplication::processEvents();
        return record;
    }

    std::shared_ptr<RadioBox> radioBox(const char *field,
                                       const std::optional<MultiSingleSelectDataHolder> &kept = std::nullopt,
                                       bool onScreen = false)
    {
        return wired(std::make_shared<RadioBox>(parse(field), std::nullopt, kept), onScreen);
    }

    std::shared_ptr<CheckBox> checkBox(const char *field,
                                       const std::optional<QList<MultiSingleSelectDataHolder>> &kept = std::nullopt,
                                       bool onScreen = false)
    {
        return wired(std::make_shared<CheckBox>(parse(field), std::nullopt, kept), onScreen);
    }

    std::shared_ptr<CascadingPicker> cascading(const char *field,
                                               const std::optional<QList<MultiSingleSelectDataHolder>> &kept = std::nullopt,
                                               bool onScreen = false)
    {
        return wired(std::make_shared<CascadingPicker>(parse(field), std::nullopt, kept), onScreen);
    }

    static MultiSingleSelectDataHolder option(std::optional<QString> value, std::optional<QString> label)
    {
        MultiSingleSelectDataHolder o;
        o.value = std::move(value);
        o.label = std::move(label);
        return o;
    }

    // The values of a list of records, "-" for a record without one.
    static QStringList valuesOf(const QList<MultiSingleSelectDataHolder> &options)
    {
        QStringList values;
        for (const MultiSingleSelectDataHolder &o : options)
            values.append(o.value.value_or(QStringLiteral("-")));
        return values;
    }

    static QStringList labelsOf(const QList<MultiSingleSelectDataHolder> &options)
    {
        QStringList labels;
        for (const MultiSingleSelectDataHolder &o : options)
            labels.append(o.label.value_or(QStringLiteral("-")));
        return labels;
    }

    bool waitForNoAlert()
    {
        return QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 3000);
    }
};
