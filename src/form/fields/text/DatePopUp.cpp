#include "form/fields/text/DatePopUp.h"

#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Clock.h"
#include "site/Bundle.h"
#include "site/DateFormatter.h"

#include <QCalendarWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QDateTime datePopUpNow()
{
    const platform::Clock *clock = platform::Services::current().clock;
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

// Qt leaves the calendar's month arrows and its grid of days unnamed; these are the names
// Qt gives its own parts.
void nameCalendar(QCalendarWidget *calendar)
{
    const QString date = Bundle::localized(QStringLiteral("date"));
    calendar->setAccessibleName(date);
    if (auto *days = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview")))
        days->setAccessibleName(date);
    if (auto *previous = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(Bundle::localized(QStringLiteral("previousMonth")));
    if (auto *next = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(Bundle::localized(QStringLiteral("nextMonth")));
}

} // namespace

DatePopUp::DatePopUp(Mode mode, const std::optional<QDateTime> &date, const std::optional<QDateTime> &minimumDate,
                     const std::optional<QDateTime> &maximumDate, Action action, const QTimeZone &timeZone,
                     const QLocale &deviceLocale, QObject *parent)
    : platform::ViewController(parent), mode_(mode), zone_(timeZone), locale_(deviceLocale),
      calendar_(new QCalendarWidget)
{
    const platform::UserDefaults *defaults = platform::Services::current().defaults;
    const std::optional<QString> language =
        defaults ? defaults->string(QStringLiteral("currentLanguage")) : std::optional<QString>();
    if (language)
        locale_ = QLocale(language->toLower());
    calendar_->setObjectName(QStringLiteral("datePicker"));
    nameCalendar(calendar_);
    calendar_->setLocale(locale_);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    if (mode_ == Mode::DateAndTime) {
        time_ = new QTimeEdit;
        time_->setObjectName(QStringLiteral("timePicker"));
        time_->setAccessibleName(Bundle::localized(QStringLiteral("time")));
        time_->setLocale(locale_);
        time_->setDisplayFormat(QStringLiteral("hh:mm AP"));
    }
    setDate(date.value_or(datePopUpNow()));
    if (minimumDate)
        calendar_->setMinimumDate(minimumDate->toTimeZone(zone_).date());
    else
        calendar_->setMinimumDate(QDate(1, 1, 1));
    if (maximumDate)
        calendar_->setMaximumDate(maximumDate->toTimeZone(zone_).date());
    else
        calendar_->setMaximumDate(QDate(9999, 12, 31));
    connect(calendar_, &QCalendarWidget::selectionChanged, this, &DatePopUp::actionForDatePicker);
    if (time_)
        connect(time_, &QTimeEdit::timeChanged, this, &DatePopUp::actionForDatePicker);
    // Set last, so configuring the chooser reports nothing.
    action_ = std::move(action);
}

QDateTime DatePopUp::date() const
{
    const QTime time = time_ ? time_->time() : QTime(0, 0);
    return DateFormatter::moment(calendar_->selectedDate(), time, zone_);
}

void DatePopUp::setDate(const QDateTime &date)
{
    const QDateTime local = date.toTimeZone(zone_);
    calendar_->setSelectedDate(local.date());
    if (time_)
        time_->setTime(QTime(local.time().hour(), local.time().minute()));
}

QWidget *DatePopUp::loadView()
{
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("datePopUp"));
    auto *column = new QVBoxLayout(view_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(calendar_, 1);
    if (time_)
        column->addWidget(time_, 0, Qt::AlignHCenter);
    view_->setFixedHeight(time_ ? height + 40 : height);
    return view_;
}

void DatePopUp::actionForDatePicker()
{
    if (action_)
        action_(date());
}
