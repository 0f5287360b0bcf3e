#include "form/fields/datafeed/NFeedFieldMakers.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"
#include "form/fields/datafeed/ReadOnlyField.h"
#include "form/fields/datafeed/ReadOnlySingleSelectField.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"

void NFeedFieldMakers::install(FieldViewMakers &makers)
{
    makers.install(QStringLiteral("singleSelectnFeed"), [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<SingleSelectnFeed>(r);
    });
    makers.install(QStringLiteral("multiSelectnFeed"), [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<MultiSelectnFeed>(r);
    });
    makers.install(QStringLiteral("nFeedAutoCompleteAndtableViewMultiSelectField"),
                   [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
                       return std::make_shared<NFeedAutoCompleteAndtableViewMultiSelectField>(r);
                   });
    makers.install(QStringLiteral("nFeedAutoCompleteAndtableViewSingleSelectField"),
                   [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
                       return std::make_shared<NFeedAutoCompleteAndtableViewSingleSelectField>(r);
                   });
    makers.install(QStringLiteral("readOnlyField"), [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<ReadOnlyField>(r);
    });
    makers.install(QStringLiteral("readOnlySingleSelectField"),
                   [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
                       return std::make_shared<ReadOnlySingleSelectField>(r);
                   });
    makers.install(QStringLiteral("nFeedMultiColumnsSingleSelectView"),
                   [](const FieldViewMakers::Request &r) -> std::shared_ptr<FieldRecord> {
                       return std::make_shared<NFeedMultiColumnsSingleSelectView>(r);
                   });
}
