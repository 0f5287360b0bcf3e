#include "form/engine/SelectionHandlerFactory.h"

#include "form/engine/AttachmentSelectionHandler.h"
#include "form/engine/CascadingSelectionHandler.h"
#include "form/engine/DateSelectionHandler.h"
#include "form/engine/LabelsSelectionHandler.h"
#include "form/engine/NFeedSelectionHandler.h"
#include "form/engine/OptionListSelectionHandler.h"
#include "form/engine/OptionSelectionHandler.h"
#include "form/engine/TextSelectionHandler.h"
#include "form/engine/UserSelectionHandler.h"
#include "form/engine/UsersSelectionHandler.h"

#include <QStringList>

#include <algorithm>

namespace {

QString cft(const char *name) { return QStringLiteral("com.atlassian.jira.plugin.system.customfieldtypes:") + QLatin1StringView(name); }

bool is(const QString &kind, std::initializer_list<QString> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

std::shared_ptr<SelectionHandler> SelectionHandlerFactory::make(const QString &kind, SelectionHandler::Capture capture,
                                                                const platform::Json &field, bool numberOfTextField)
{
    capture.fieldType = kind;
    using List = OptionListSelectionHandler;
    using One = OptionSelectionHandler;
    using Text = TextSelectionHandler;
    using Feed = NFeedSelectionHandler;
    if (is(kind, {QStringLiteral("multiselect"), cft("multiselect"), QStringLiteral("components")}))
        return std::make_shared<List>(List::Row::MultipleSelect, capture);
    if (is(kind, {QStringLiteral("select"), cft("select"), QStringLiteral("priority")}))
        return std::make_shared<One>(One::Row::SingleSelect, capture);
    if (kind == QLatin1StringView("organisationpicker"))
        return std::make_shared<One>(One::Row::Organisation, capture);
    if (kind == QLatin1StringView("cmdbobjectpicker")) {
        if (field["portalFieldConfiguration"]["isMulti"].boolValue())
            return std::make_shared<UsersSelectionHandler>(capture);
        return std::make_shared<UserSelectionHandler>(UserSelectionHandler::Row::OneUser, capture);
    }
    if (is(kind, {QStringLiteral("multiuserpicker"), cft("multiuserpicker")}))
        return std::make_shared<UsersSelectionHandler>(capture);
    if (is(kind, {QStringLiteral("userpicker"), cft("userpicker")}))
        return std::make_shared<UserSelectionHandler>(UserSelectionHandler::Row::OneUser, capture);
    if (is(kind, {QStringLiteral("labelpicker"), QStringLiteral("labels"), cft("labels")}))
        return std::make_shared<LabelsSelectionHandler>(capture);
    if (is(kind, {QStringLiteral("checkbox"), cft("multicheckboxes")}))
        return std::make_shared<List>(List::Row::CheckBoxes, capture);
    if (is(kind, {QStringLiteral("radio"), cft("radiobuttons")}))
        return std::make_shared<One>(One::Row::RadioButtons, capture);
    if (is(kind, {QStringLiteral("date"), QStringLiteral("datetime"), QStringLiteral("duedate"), cft("datepicker"),
                  QStringLiteral("datepicker"), cft("datetime"), QStringLiteral("datetimepicker")}))
        return std::make_shared<DateSelectionHandler>(capture);
    if (kind == QLatin1StringView("reporter"))
        return std::make_shared<UserSelectionHandler>(UserSelectionHandler::Row::Reporter, capture);
    if (is(kind, {QStringLiteral("cascadingselect"), cft("cascadingselect")}))
        return std::make_shared<CascadingSelectionHandler>(capture);
    if (is(kind, {QStringLiteral("summary"), QStringLiteral("environment"), cft("url"), cft("textfield"),
                  QStringLiteral("input")}))
        return std::make_shared<Text>(Text::Row::Text, capture);
    if (is(kind, {QStringLiteral("textarea"), QStringLiteral("description"), cft("textarea")}))
        return std::make_shared<Text>(Text::Row::TextArea, capture);
    if (kind == QLatin1StringView("attachment"))
        return std::make_shared<AttachmentSelectionHandler>(capture);
    if (kind == QLatin1StringView("readonly") || kind == QLatin1StringView("nFeedMultiSelectPicker")
        || kind == QLatin1StringView("nFeedmultiSelect"))
        return std::make_shared<Feed>(Feed::Row::Multiple, capture, field);
    if (kind == QLatin1StringView("nFeedSingleSelectPicker") || kind == QLatin1StringView("nFeedsingleSelect"))
        return std::make_shared<Feed>(Feed::Row::Single, capture, field);
    if (kind == QLatin1StringView("readonlysingleselect"))
        return std::make_shared<Feed>(Feed::Row::ReadOnlySingle, capture, field);
    if (kind == QLatin1StringView("nFeedColumnsSingleSelect"))
        return std::make_shared<Feed>(Feed::Row::ColumnsSingle, capture, field);
    if (kind == QLatin1StringView("nFeedColumnsMultiSelect"))
        return std::make_shared<Feed>(Feed::Row::ColumnsMultiple, capture, field);
    if (is(kind, {cft("float"), QStringLiteral("number")}))
        return std::make_shared<Text>(Text::Row::Number, capture);
    if (kind == QLatin1StringView("text"))
        return std::make_shared<Text>(numberOfTextField ? Text::Row::NumberOfTextField : Text::Row::TextOfTextField,
                                      capture);
    return nullptr;
}

bool SelectionHandlerFactory::install(FieldRecord &record, const QString &kind, SelectionHandler::Capture capture,
                                      const platform::Json &field, bool numberOfTextField)
{
    if (!capture.view)
        capture.view = &record;
    const std::shared_ptr<SelectionHandler> handler = make(kind, capture, field, numberOfTextField);
    if (!handler)
        return false;
    SelectionHandler::install(handler, record);
    return true;
}
