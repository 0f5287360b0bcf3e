#pragma once

#include "form/fields/ChromeFieldRecord.h"
#include "form/fields/text/DatePopUp.h"
#include "platform/core/Json.h"
#include "site/CommonValidation.h"
#include "site/DateFormatter.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace platform {
class AlertController;
class ViewController;
}

// A date or date-and-time field of the form. Its value is the chosen moment as the request
// takes it ("2024-03-05", or "2024-03-05T14:30:00.000+0100" in the device's zone) and its
// shown text is the moment as the user reads it ("05/Mar/2024", "05/Mar/2024 02:30 PM"),
// which the web form takes and the engine hands back when it rebuilds the form. Both texts
// of a report are read by the engine: the value through selection, the text as shownText().
//
// Shown texts are written and read in one locale (the stored "currentLanguage", else the
// device's), so a text handed back always reads as the date it was.
class DatePicker : public ChromeFieldRecord {
    Q_OBJECT
public:
    using Mode = DatePopUp::Mode;

    DatePicker(const platform::Json &fieldData, const std::optional<QString> &projectId,
               const std::optional<platform::Json> &qrCodeURL, const std::optional<QString> &userAssignedData,
               platform::ViewController *mainController, bool isEdit);

    // The device's locale and time zone, for every date field made afterwards (tests and
    // the screen tour); none restores the system's.
    static void setDeviceCalendar(const std::optional<QLocale> &locale, const std::optional<QTimeZone> &timeZone);
    static QLocale deviceLocale();
    static QTimeZone deviceTimeZone();

    QString fieldId;
    Mode formatter = Mode::Date;
    std::optional<QDateTime> dateChoosed;
    std::optional<QString> fieldDescription;
    std::optional<bool> displayed;
    std::optional<QString> fieldConfigId;
    std::optional<QString> projectId;
    // The first date in milliseconds since 1970 (UTC).
    std::optional<qint64> defaultObject;
    std::optional<platform::Json> qrCodeURL;
    platform::Json defaultValues = platform::Json::array();
    std::optional<QString> userAssignedData;
    QPointer<platform::ViewController> mainController;
    bool isEdit = false;
    const CommonValidation common;

    // The shown text, empty without a date.
    QString shownText() const override { return labelValue_; }
    std::optional<QString> descriptionHtml() const override { return fieldDescription; }

    // The formats of the mode: shown text, value, and the text the rules read.
    DateFormatter displayFormatter() const;
    DateFormatter valueFormatter() const;
    DateFormatter validationFormatter() const;

    void setValidations(const std::optional<platform::Json> &rules);
    void refreshValidation();
    void applyInitialValue(bool notify) override;
    void dateDidChange(bool notify);

    // The chooser in an action sheet: "select" commits what it shows, "cancel" keeps the
    // field as it was. Answers the sheet, already presented (none when an edit form has
    // no screen to present from).
    platform::AlertController *presentDatePopUp();
    void applyPickedDate(const QDateTime &date);
    // The accessory: clears a chosen date, else opens the chooser.
    void buttonRemovePressed();

    void resetView() override;
    void requiredField(bool required) override;
    bool checkIfDynamicFieldsValid() override;
    void refreshDynamicValidation() override { refreshValidation(); }
    platform::Json fieldValues() const override;

    QWidget *makeWidget() override;

private:
    void setup(const platform::Json &fieldData);
    QList<platform::Json> judge() const;
    platform::ViewController *popUpPresenter() const override;
    bool canPresentPopUps() const override { return !isEdit || mainController; }

    QString labelValue_;
    // The default is the moment the field was made, not a date the site gave.
    bool defaultIsNow_ = false;
};
