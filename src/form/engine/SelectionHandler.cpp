#include "form/engine/SelectionHandler.h"

#include "form/engine/BundleFieldView.h"
#include "form/engine/CreateFunc.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "site/CommonValidation.h"

#include <QTimer>

using platform::Json;

namespace {

// The pause before dependants ask for options, so a series of quick changes settles first.
constexpr qint64 kNFeedRefreshDelayMs = 200;

} // namespace

SelectionHandler::SelectionHandler(const Capture &capture)
    : capture_(capture), engine_(capture.engine), view_(capture.view), bundleView_(capture.bundleView)
{
}

SelectionHandler::~SelectionHandler() = default;

CreateFunc *SelectionHandler::engine() const { return engine_.data(); }

void SelectionHandler::install(const std::shared_ptr<SelectionHandler> &handler, FieldRecord &record)
{
    // Through installSelection, so a field view hands over its initial value at once.
    record.installSelection([handler](const Json &value) { handler->report(value); });
}

Json SelectionHandler::wholeNumber(const std::optional<QString> &text)
{
    const std::optional<qint64> number = text ? CommonValidation::wholeNumber(*text) : std::nullopt;
    return number ? Json(*number) : Json();
}

QString SelectionHandler::titleLabel() const
{
    const FieldRecord *record = view();
    if (!record)
        return {};
    const Json &definition = record->definition();
    if (const std::optional<QString> label = definition["label"].string())
        return *label;
    return definition["name"].stringValue();
}

void SelectionHandler::recordExtenderValue(const Json &value, const QString &fieldKind, const Json &kept)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (capture_.bundleView) {
        // A row that has gone takes no value; its bundle's list lost the element with it.
        if (FieldRecord *row = bundleView()) {
            // A row still being built has no element yet (counted as the first row, it would
            // write over that row's value); it reports again once it is placed.
            if (form->stackView->indexOf(row) >= 0)
                form->storeBundleValue(fieldId(), form->bundleRowIndex(row), row->id(), value);
            // Kept with its row, so a rebuilt form gives each row back what it held.
            if (auto *bundleRow = qobject_cast<BundleFieldView *>(row))
                bundleRow->keptValues.set(fieldId(), kept);
        }
        return;
    }
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), kept);
    if (view() && view()->isHidden()) {
        form->clearExtenderFieldValue(nullptr, fieldType(), fieldId(), true);
        return;
    }
    form->storeExtenderFieldValue(fieldId(), titleLabel(), value, fieldKind);
}

void SelectionHandler::clearExtenderValue()
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (capture_.bundleView && !bundleView())
        return;
    if (auto *bundleRow = qobject_cast<BundleFieldView *>(bundleView()))
        bundleRow->keptValues.remove(fieldId());
    form->clearExtenderFieldValue(bundleView(), fieldType(), fieldId(), isExtenderForm());
}

void SelectionHandler::scheduleNFeedRefresh()
{
    CreateFunc *form = engine();
    if (!form)
        return;
    const QString id = fieldId();
    // The engine is the timer's context: a form left before the pause ends refreshes nothing.
    const auto refresh = [form, id] { form->refreshNFeedChildren(id); };
    if (platform::Clock *clock = platform::Services::current().clock)
        clock->singleShot(kNFeedRefreshDelayMs, form, refresh);
    else
        QTimer::singleShot(kNFeedRefreshDelayMs, form, refresh);
}

void SelectionHandler::refreshExtenderForm()
{
    if (!isExtenderForm())
        return;
    if (CreateFunc *form = engine())
        form->applyExtenderConditions(fieldId());
    // The record's own refresh, so the rule results it shows follow the value it reported.
    if (FieldRecord *record = view())
        record->refreshDynamicValidation();
}

std::pair<std::optional<QString>, std::optional<QString>> SelectionHandler::dateAndShownText(const Json &value) const
{
    if (value.isArray())
        return {value[0].string(), value[1].string()};
    if (const auto date = value.string()) {
        const FieldRecord *record = view();
        if (!record)
            return {date, std::nullopt};
        return {date, record->shownText()};
    }
    return {value["value"].string(), value["text"].string()};
}
