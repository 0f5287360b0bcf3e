#pragma once

#include "platform/ui/ViewController.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <functional>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

// The date chooser an action sheet carries: a month calendar, and the time of day in the
// date-and-time mode. Every change is handed to action; the sheet's buttons belong to the
// field that opened it. Its locale is the stored "currentLanguage" (lowercased), else the
// device's.
class DatePopUp : public platform::ViewController {
    Q_OBJECT
public:
    enum class Mode { Date, DateAndTime };
    using Action = std::function<void(const QDateTime &)>;
    static constexpr int height = 250;

    // Without a start date the chooser opens at the current time; absent limits leave that
    // side open.
    DatePopUp(Mode mode, const std::optional<QDateTime> &date, const std::optional<QDateTime> &minimumDate,
              const std::optional<QDateTime> &maximumDate, Action action, const QTimeZone &timeZone,
              const QLocale &deviceLocale, QObject *parent = nullptr);

    Mode mode() const { return mode_; }
    QLocale pickerLocale() const { return locale_; }
    // The moment the chooser shows, in the device's zone.
    QDateTime date() const;
    void setDate(const QDateTime &date);

    QCalendarWidget *calendar() const { return calendar_; }
    QTimeEdit *timeEdit() const { return time_; }

protected:
    QWidget *loadView() override;

private:
    void actionForDatePicker();

    Mode mode_;
    Action action_;
    QTimeZone zone_;
    QLocale locale_;
    QCalendarWidget *calendar_;
    QTimeEdit *time_ = nullptr;
    QWidget *view_ = nullptr;
};
