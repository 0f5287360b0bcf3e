#pragma once

#include "support/FieldViewsFixture.h"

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

    bool waitForNoAlert()
    {
        return QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 3000);
    }
};
