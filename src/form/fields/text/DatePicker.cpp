#include "form/fields/text/DatePicker.h"

#include "form/fields/FieldPopUps.h"
#include "form/fields/text/DatePickerWidget.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "site/Common.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"

#include <memory>

using platform::Json;

namespace {

std::optional<QLocale> &localeOverride()
{
    static std::optional<QLocale> locale;
    return locale;
}

std::optional<QTimeZone> &zoneOverride()
{
    static std::optional<QTimeZone> zone;
    return zone;
}

QDateTime datePickerNow()
{
    const platform::Clock *clock = platform::Services::current().clock;
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

const QStringList &dateTimeTypes()
{
    static const QStringList types{QStringLiteral("datetime"),
                                   QStringLiteral("com.atlassian.jira.plugin.system.customfieldtypes:datetime"),
                                   QStringLiteral("datetimepicker")};
    return types;
}

} // namespace

DatePicker::DatePicker(const Json &fieldData, const std::optional<QString> &projectId,
                       const std::optional<Json> &qrCodeURL, const std::optional<QString> &userAssignedData,
                       platform::ViewController *mainController, bool isEdit)
    : ChromeFieldRecord(fieldData["fieldId"].stringValue(), fieldData, QStringLiteral("date")),
      mainController(mainController), isEdit(isEdit), common(Common())
{
    this->projectId = projectId;
    this->qrCodeURL = qrCodeURL;
    this->userAssignedData = userAssignedData;
    setup(fieldData);
}

void DatePicker::setDeviceCalendar(const std::optional<QLocale> &locale, const std::optional<QTimeZone> &timeZone)
{
    localeOverride() = locale;
    zoneOverride() = timeZone;
}

QLocale DatePicker::deviceLocale() { return localeOverride().value_or(QLocale::system()); }

QTimeZone DatePicker::deviceTimeZone() { return zoneOverride().value_or(QTimeZone::systemTimeZone()); }

void DatePicker::setup(const Json &fieldData)
{
    fieldId = fieldData["fieldId"].stringValue();
    fieldDescription = fieldData["descriptionHtml"].string();
    if (fieldData["required"].boolean().value_or(false))
        requireOfItsOwn();
    displayed = fieldData["displayed"].boolean();
    titleLabel = fieldData["label"].string();
    if (!titleLabel)
        titleLabel = fieldData["name"].string().value_or(QString());
    fieldConfigId = fieldData["fieldConfigId"].string();
    formatter = dateTimeTypes().contains(fieldData["fieldType"].stringValue()) ? Mode::DateAndTime : Mode::Date;

    // A field says "now" with any default text; an empty text, or no default at all, is
    // an empty field (an optional date the user never touched is not sent as today).
    if (fieldData["defaultObject"].isInteger()) {
        defaultObject = fieldData["defaultObject"].integer();
    } else {
        const Json preset = fieldData["defaultValue"]["value"];
        const bool none = preset.isNull() || (preset.isString() && preset.stringValue().isEmpty());
        if (!none) {
            defaultObject = datePickerNow().toMSecsSinceEpoch();
            defaultIsNow_ = true;
        }
    }
    defaultValues = fieldData.contains("defaultValue") ? fieldData["defaultValue"] : Json::array();
    setValidations(fieldData["validations"].isArray() ? std::optional<Json>(fieldData["validations"]) : std::nullopt);
}

DateFormatter DatePicker::displayFormatter() const
{
    const platform::UserDefaults *defaults = platform::Services::current().defaults;
    const std::optional<QString> language =
        defaults ? defaults->string(QStringLiteral("currentLanguage")) : std::optional<QString>();
    const QLocale locale = language ? QLocale(language->toLower()) : deviceLocale();
    return DateFormatter(formatter == Mode::Date ? QStringLiteral("dd/MMM/yyyy") : QStringLiteral("dd/MMM/yyyy hh:mm AP"),
                         locale, deviceTimeZone());
}

DateFormatter DatePicker::valueFormatter() const
{
    return DateFormatter(formatter == Mode::Date ? QStringLiteral("yyyy-MM-dd")
                                                 : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzzZZ"),
                         QLocale::c(), deviceTimeZone());
}

DateFormatter DatePicker::validationFormatter() const
{
    return DateFormatter(formatter == Mode::Date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd'T'HH:mm"),
                         QLocale::c(), deviceTimeZone());
}

QList<Json> DatePicker::judge() const
{
    const DateFormatter rulesFormat = validationFormatter();
    return common.validateDate(validations.elements(), dateChoosed ? rulesFormat.string(*dateChoosed) : QString(),
                               rulesFormat);
}

void DatePicker::setValidations(const std::optional<Json> &rules)
{
    if (!rules)
        return;
    validations = *rules;
    dynamicFieldCloudValidation = judge();
    for (const Json &result : dynamicFieldCloudValidation) {
        if (result["key"].stringValue() == QLatin1String("required"))
            requireOfItsOwn();
    }
}

void DatePicker::refreshValidation()
{
    if (validations.size() == 0)
        return;
    dynamicFieldCloudValidation = judge();
    errorShown_ = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    emit presentationChanged();
}

void DatePicker::applyInitialValue(bool notify)
{
    const DateFormatter display = displayFormatter();
    if (defaultObject && !qrCodeURL) {
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(*defaultObject, QTimeZone::utc());
        // A date alone comes as midnight UTC of its day and names that day in every zone;
        // read in the device's zone it would fall on the day before west of UTC. "Now" is
        // today where the user is.
        if (formatter == Mode::Date) {
            const QDate day = defaultIsNow_ ? instant.toTimeZone(deviceTimeZone()).date() : instant.date();
            dateChoosed = DateFormatter::moment(day, QTime(0, 0), deviceTimeZone());
        } else {
            dateChoosed = instant;
        }
        labelValue_ = display.string(*dateChoosed);
    }
    if (userAssignedData) {
        // A kept text is the shown text of before; a value text reads as well.
        dateChoosed = display.date(*userAssignedData);
        if (!dateChoosed)
            dateChoosed = valueFormatter().date(*userAssignedData);
        labelValue_ = dateChoosed ? display.string(*dateChoosed) : QString();
    }
    requiredField(isRequired());
    dateDidChange(notify);
}

void DatePicker::dateDidChange(bool notify)
{
    if (!dateChoosed)
        labelValue_.clear();
    if (validations.size() > 0) {
        dynamicFieldCloudValidation = judge();
        if (errorShown_)
            errorShown_ = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    }
    emit presentationChanged();
    const Json value = dateChoosed ? Json(valueFormatter().string(*dateChoosed)) : Json();
    const bool report = selection && (notify || dateChoosed.has_value());
    setValue(value, report);
}

platform::ViewController *DatePicker::popUpPresenter() const { return isEdit ? mainController.data() : nullptr; }

platform::AlertController *DatePicker::presentDatePopUp()
{
    if (isEdit && !mainController)
        return nullptr;
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("selectOption")), QString(),
                                                platform::AlertController::Style::ActionSheet);
    auto picked = std::make_shared<QDateTime>(dateChoosed.value_or(datePickerNow()));
    QPointer<DatePicker> self(this);
    alert->addAction(Bundle::localized(QStringLiteral("select")), platform::AlertAction::Style::Default,
                     [self, picked](platform::AlertAction *) {
                         if (self)
                             self->applyPickedDate(*picked);
                     });
    QPointer<platform::AlertController> sheet(alert);
    auto *content = new DatePopUp(
        formatter, dateChoosed, std::nullopt, std::nullopt,
        [picked, sheet](const QDateTime &date) {
            *picked = date;
            if (sheet) {
                if (platform::AlertAction *select = sheet->action(Bundle::localized(QStringLiteral("select"))))
                    select->setEnabled(true);
            }
        },
        deviceTimeZone(), displayFormatter().locale());
    alert->setContentViewController(content);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    FieldPopUps::present(alert, popUpPresenter());
    return alert;
}

void DatePicker::applyPickedDate(const QDateTime &date)
{
    dateChoosed = date;
    labelValue_ = displayFormatter().string(date);
    dateDidChange(true);
}

void DatePicker::buttonRemovePressed()
{
    if (dateChoosed)
        clearByUser();
    else
        presentDatePopUp();
}

void DatePicker::resetView()
{
    const QuietReports quiet(*this);
    dateChoosed.reset();
    userAssignedData.reset();
    dateDidChange(true);
}

void DatePicker::requiredField(bool required)
{
    applyRequiredMark(required);
    emit presentationChanged();
}

bool DatePicker::checkIfDynamicFieldsValid()
{
    if (validations.size() == 0)
        return true;
    dynamicFieldCloudValidation = judge();
    const bool failing = CommonValidation::validationSummary(dynamicFieldCloudValidation).failures > 0;
    errorShown_ = failing;
    emit presentationChanged();
    return !failing;
}

Json DatePicker::fieldValues() const
{
    return Json::object().set("date", Json(dateChoosed ? valueFormatter().string(*dateChoosed) : QString()));
}

QWidget *DatePicker::makeWidget() { return new DatePickerWidget(this); }
