#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/LabelPickerDataHolder.h"

#include <QList>

#include <optional>

// The labels of a labels field, which travel as their text everywhere. The record reports
// a list of label records (none when nothing is chosen).
class LabelsSelectionHandler : public SelectionHandler {
public:
    explicit LabelsSelectionHandler(const Capture &capture);

    void selected(const std::optional<QList<LabelPickerDataHolder>> &labels);
    void report(const platform::Json &value) override;

    static platform::Json labelRecordJson(const LabelPickerDataHolder &label);
    static LabelPickerDataHolder labelRecordFromJson(const platform::Json &record);
};
