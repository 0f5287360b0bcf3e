#include "form/engine/TextSelectionHandler.h"

#include "form/engine/CreateFunc.h"
#include "site/Bundle.h"
#include "site/CommonValidation.h"

using platform::Json;

TextSelectionHandler::TextSelectionHandler(Row row, const Capture &capture) : SelectionHandler(capture), row_(row) {}

QString TextSelectionHandler::extenderFieldKind() const
{
    switch (row_) {
    case Row::TextArea:
        return fieldType() == QLatin1StringView("description") ? QStringLiteral("description")
                                                               : QStringLiteral("textarea");
    case Row::Number:
    case Row::NumberOfTextField:
        return QStringLiteral("float");
    case Row::Text:
    case Row::TextOfTextField:
        break;
    }
    if (fieldType() == QLatin1StringView("summary"))
        return QStringLiteral("summary");
    if (fieldType() == QLatin1StringView("com.atlassian.jira.plugin.system.customfieldtypes:url"))
        return QStringLiteral("url");
    return QStringLiteral("textfield");
}

std::optional<double> TextSelectionHandler::readNumber(const QString &text)
{
    return CommonValidation::finiteNumber(text);
}

void TextSelectionHandler::report(const Json &value)
{
    selected(value.string());
}

void TextSelectionHandler::storeNumber(const QString &text)
{
    CreateFunc *form = engine();
    const std::optional<double> number = readNumber(text);
    if (number)
        form->dictionary.set(fieldId(), Json(*number));
    else
        form->dictionary.remove(fieldId());
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.set(fieldId(), Json(text));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), Json(text));
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({text}));
    // Sending the form without the number would lose what was typed: it stays refused
    // until the text reads. An empty text is no number to send.
    if (number || text.isEmpty())
        form->clearUnreadableValue(fieldId(), view());
    else
        form->markUnreadableValue(fieldId(), Bundle::localized(QStringLiteral("numberNotValid")), view());
    form->applyDynamicFormRules(fieldId(), {text});
}

void TextSelectionHandler::followDependants(const std::optional<QString> &text)
{
    if (text && (text->size() == 1 || text->size() == 2)) {
        // Options fetched for a partial text would be thrown away a keystroke later, but a
        // choice made under the earlier text must not be sent with this one.
        if (CreateFunc *form = engine())
            form->resetNFeedDependants(fieldId());
        return;
    }
    scheduleNFeedRefresh();
}

void TextSelectionHandler::selected(const std::optional<QString> &text)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (row_ == Row::TextOfTextField) {
        if (!text || text->isEmpty())
            form->clearFieldValue(fieldId());
        else
            form->storeTextValue(*text, fieldId());
        followDependants(text);
        return;
    }
    if (row_ == Row::NumberOfTextField) {
        if (!text) {
            form->clearUnreadableValue(fieldId(), view());
            form->clearFieldValue(fieldId());
        } else {
            storeNumber(*text);
        }
        followDependants(text);
        return;
    }
    if (!text) {
        if (isNumber())
            form->clearUnreadableValue(fieldId(), view());
        clearExtenderValue();
        form->clearFieldValue(fieldId());
    } else if (!isExtenderForm()) {
        if (isNumber())
            storeNumber(*text);
        else
            form->storeTextValue(*text, fieldId());
    } else {
        // The add-on reads the number text as typed and checks it by its own rules.
        recordExtenderValue(Json(*text), extenderFieldKind(), Json(*text));
    }
    followDependants(text);
    refreshExtenderForm();
}
