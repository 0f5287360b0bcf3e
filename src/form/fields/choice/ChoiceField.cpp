#include "form/fields/choice/ChoiceField.h"

#include "form/fields/FieldPopUps.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "site/Common.h"

#include <algorithm>

using platform::Json;

namespace {

// A whole-number id in decimal; with nonNegative, a negative one does not count.
std::optional<QString> wholeNumberText(const Json &value, bool nonNegative)
{
    const std::optional<qint64> number = value.isInteger() ? value.integer() : std::nullopt;
    if (!number || (nonNegative && *number < 0))
        return std::nullopt;
    return QString::number(*number);
}

std::optional<QString> choiceFieldValueOf(const Json &entry, bool nonNegative)
{
    if (const std::optional<QString> id = entry["id"].string())
        return id;
    if (const std::optional<QString> id = wholeNumberText(entry["id"], nonNegative))
        return id;
    if (const std::optional<QString> key = wholeNumberText(entry["key"], nonNegative))
        return key;
    return entry["value"].string();
}

std::optional<QString> choiceFieldLabelOf(const Json &entry)
{
    if (const std::optional<QString> label = entry["label"].string())
        return label;
    if (const std::optional<QString> value = entry["value"].string())
        return value;
    return entry["name"].string();
}

} // namespace

ChoiceField::ChoiceField(const Json &field, const std::optional<Json> &qrCodeURL,
                         platform::ViewController *mainController, bool isEdit, const QString &kind)
    : ChromeFieldRecord(field["fieldId"].string().value_or(QString()), field, kind), qrCodeURL(qrCodeURL),
      common(Common()), mainController(mainController), isEdit(isEdit)
{
}

ChoiceField::~ChoiceField()
{
    // The list's rows are this record's options: a list left open would offer a choice
    // nobody can take any more.
    if (!openList_)
        return;
    if (openList_->presentingViewController())
        openList_->dismiss(false);
    else
        openList_->deleteLater(); // still waiting for its turn to be shown

}

QList<Json> ChoiceField::optionsOf(const Json &field)
{
    for (const char *key : {"values", "allowedValues", "options"}) {
        const Json options = field[key];
        if (options.isArray())
            return options.elements();
    }
    return {};
}

MultiSingleSelectDataHolder ChoiceField::optionFrom(const Json &entry)
{
    MultiSingleSelectDataHolder option;
    option.value = choiceFieldValueOf(entry, false);
    option.label = choiceFieldLabelOf(entry);
    option.selected = entry["selected"].boolean();
    return option;
}

MultiSingleSelectDataHolder ChoiceField::optionOf(const Json &entry)
{
    MultiSingleSelectDataHolder option;
    if (const std::optional<QString> id = entry["id"].string())
        option.value = id;
    else if (entry["key"].isInteger())
        option.value = QString::number(entry["key"].integer().value_or(0));
    else
        option.value = entry["value"].string();
    option.label = choiceFieldLabelOf(entry);
    option.selected = entry["selected"].boolean();
    return option;
}

std::optional<MultiSingleSelectDataHolder> ChoiceField::defaultFrom(const Json &defaultValue)
{
    if (!defaultValue.isObject() || defaultValue.size() == 0)
        return std::nullopt;
    MultiSingleSelectDataHolder option;
    option.value = choiceFieldValueOf(defaultValue, true);
    if (option.value && option.value->isEmpty())
        return std::nullopt;
    option.label = choiceFieldLabelOf(defaultValue);
    option.selected = true;
    return option;
}

void ChoiceField::readField(const Json &field)
{
    fieldId = field["fieldId"].string().value_or(QString());
    projectId = field["projectId"].string().value_or(QString());
    portalId = field["portalId"].string().value_or(QString());
    requestTypeId = field["requestTypeId"].string().value_or(QString());
    fieldDescription = field["descriptionHtml"].string().value_or(QString());
    const std::optional<bool> required = field["required"].boolean();
    if (required && *required)
        requireOfItsOwn();
    if (field.contains("defaultValue"))
        defaultValues = field["defaultValue"];
    titleLabel = field["name"].string().value_or(field["label"].string().value_or(QString()));
    if (field["validations"].isArray())
        setValidations(field["validations"].elements());
}

QString ChoiceField::shownTitle() const
{
    const QString title = titleLabel.value_or(QString());
    const QString placeholder = Bundle::localized(QStringLiteral("pleaseSelect"));
    if (hasChoice())
        return title == placeholder ? QString() : title;
    return title.isEmpty() ? placeholder : title;
}

void ChoiceField::judge()
{
    dynamicFieldCloudValidation =
        common.validateSelection(validations.elements(), QString::number(selectedCount()), isCheckbox());
}

void ChoiceField::setValidations(const QList<Json> &rules)
{
    Json list = Json::array();
    for (const Json &rule : rules)
        list.append(rule);
    validations = list;
    judge();
    for (const Json &result : std::as_const(dynamicFieldCloudValidation)) {
        if (result["key"].stringValue() == QLatin1StringView("required"))
            requireOfItsOwn();
    }
}

void ChoiceField::refreshDynamicValidation()
{
    if (validations.size() == 0)
        return;
    judge();
    errorShown_ = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    emit presentationChanged();
}

void ChoiceField::choiceChanged()
{
    if (validations.size() == 0)
        return;
    judge();
    if (errorShown_)
        errorShown_ = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
}

void ChoiceField::requiredField(bool required)
{
    applyRequiredMark(required);
    emit presentationChanged();
}

bool ChoiceField::checkIfDynamicFieldsValid()
{
    if (validations.size() == 0)
        return true;
    // The stored results are shown as they stand: the form judged them after the last change.
    const bool failing = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    if (!errorShown_) {
        errorShown_ = failing;
        emit presentationChanged();
    }
    return !failing;
}

void ChoiceField::presentAlert(platform::AlertController *alert, bool isList)
{
    if (isList)
        openList_ = alert;
    FieldPopUps::present(alert, popUpPresenter());
}

platform::AlertController *ChoiceField::newOptionsSheet()
{
    auto *alert = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("selectOption")),
                                                platform::AlertController::Style::ActionSheet);
    if (platform::Device::isTablet()) {
        platform::Window *window = platform::Window::keyWindow();
        platform::ViewController *root = window ? window->rootViewController() : nullptr;
        if (root && root->view()) {
            const QRect bounds = root->view()->rect();
            alert->setPopoverSource(root->view(), QRect(bounds.center(), QSize(0, 0)), false);
        }
    }
    return alert;
}

platform::Json ChoiceField::listIdentifiers() const
{
    using platform::Json;
    return Json::object()
        .set("fieldId", Json(fieldId))
        .set("projectId", Json(projectId))
        .set("portalId", Json(portalId))
        .set("requestTypeId", Json(requestTypeId));
}

QList<MultiSingleSelectDataHolder> ChoiceField::withoutRepeats(const QList<MultiSingleSelectDataHolder> &options,
                                                               SameOption same)
{
    QList<MultiSingleSelectDataHolder> unique;
    for (const MultiSingleSelectDataHolder &option : options) {
        const bool seen = std::any_of(unique.cbegin(), unique.cend(),
                                      [&](const MultiSingleSelectDataHolder &kept) { return same(kept, option); });
        if (!seen)
            unique.append(option);
    }
    return unique;
}

std::optional<MultiSingleSelectDataHolder> ChoiceField::stillOffered(const QList<MultiSingleSelectDataHolder> &offered,
                                                                     const MultiSingleSelectDataHolder &kept)
{
    if (!kept.value)
        return std::nullopt;
    for (const MultiSingleSelectDataHolder &option : offered) {
        if (option.none || option.value != kept.value)
            continue;
        MultiSingleSelectDataHolder now = kept;
        now.label = option.label;
        now.image = option.image;
        return now;
    }
    return std::nullopt;
}

QList<MultiSingleSelectDataHolder> ChoiceField::stillOffered(const QList<MultiSingleSelectDataHolder> &offered,
                                                             const QList<MultiSingleSelectDataHolder> &kept)
{
    QList<MultiSingleSelectDataHolder> left;
    for (const MultiSingleSelectDataHolder &option : kept) {
        if (const std::optional<MultiSingleSelectDataHolder> now = stillOffered(offered, option))
            left.append(*now);
    }
    return left;
}

platform::Json ChoiceField::valueList(const QList<MultiSingleSelectDataHolder> &options)
{
    platform::Json values = platform::Json::array();
    for (const MultiSingleSelectDataHolder &option : options) {
        if (option.value)
            values.append(platform::Json(*option.value));
    }
    return values;
}

QList<MultiSingleSelectDataHolder> ChoiceField::choiceOnLoad(QList<MultiSingleSelectDataHolder> kept, bool isFirstTime,
                                                             OptionReader readOption, OptionReader readDefault,
                                                             QList<MultiSingleSelectDataHolder> &listed) const
{
    for (const platform::Json &entry : std::as_const(jsonValue)) {
        const MultiSingleSelectDataHolder option = readOption(entry);
        if (isFirstTime)
            listed.append(option);
        if (option.selected && *option.selected)
            kept.append(option);
    }
    if (defaultValues.isArray()) {
        for (const platform::Json &entry : defaultValues.elements()) {
            // Only an entry that describes an option can be chosen.
            if (entry.isObject())
                kept.append(readDefault(entry));
        }
    }
    return kept;
}
