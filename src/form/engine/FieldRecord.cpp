#include "form/engine/FieldRecord.h"

#include <QWidget>

using platform::Json;

FieldRecord::FieldRecord(const QString &id, const Json &definition, const QString &kind)
    : id_(id), definition_(definition), kind_(kind)
{
}

FieldRecord::~FieldRecord() = default;

void FieldRecord::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    emit hiddenChanged(hidden);
}

void FieldRecord::setRequired(bool required)
{
    if (required_ == required)
        return;
    required_ = required;
    emit requiredChanged(required);
}

void FieldRecord::setValue(const Json &value, bool notify)
{
    const bool changed = value_ != value;
    value_ = value;
    if (changed)
        emit valueChanged(value_);
    if (notify && selection && quiet_ == 0)
        selection(value_);
}

void FieldRecord::setValueError(const QString &message)
{
    if (valueError_ == message)
        return;
    valueError_ = message;
    emit valueErrorChanged(message);
}

void FieldRecord::installSelection(Selection handler)
{
    selection = std::move(handler);
    applyInitialValue(false);
}

void FieldRecord::applyInitialValue(bool notify) { Q_UNUSED(notify) }

QString FieldRecord::shownText() const { return {}; }

std::optional<Json> FieldRecord::unsentChoice() const { return std::nullopt; }

QWidget *FieldRecord::makeWidget()
{
    auto *row = new QWidget;
    row->setFixedHeight(0);
    return row;
}

void FieldRecord::resetView() {}

void FieldRecord::clearByUser()
{
    resetView();
    if (selection)
        selection(value_);
}

void FieldRecord::requiredField(bool required) { Q_UNUSED(required) }

void FieldRecord::resetNFeedValues() {}

void FieldRecord::forgetKeptNFeedValue() {}

void FieldRecord::nFeedOptionApiWithNFeedStringFieldsValues(const std::optional<Json> &values,
                                                            Completion completionHandler)
{
    Q_UNUSED(values)
    Q_UNUSED(completionHandler)
}

bool FieldRecord::checkIfDynamicFieldsValid() { return true; }

void FieldRecord::refreshDynamicValidation() { checkIfDynamicFieldsValid(); }

Json FieldRecord::fieldValues() const { return Json::object(); }

void FieldRecord::presentOptionsPopUp() {}
