#include "app/LastAccessDate.h"

#include "app/ShellLog.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"

std::optional<QDateTime> LastAccessDate::get(const platform::UserDefaults &defaults)
{
    std::optional<QDateTime> date = defaults.date(key());
    if (date && !date->isValid())
        return std::nullopt;
    return date;
}

bool LastAccessDate::isToday(const QDateTime &date, const platform::Clock &clock)
{
    return date.toLocalTime().date() == clock.now().toLocalTime().date();
}

void LastAccessDate::set(platform::UserDefaults &defaults, const platform::Clock &clock,
                         const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return;
    const std::optional<QDateTime> old = get(defaults);
    defaults.setDate(key(), *date);
    if (old && !isToday(*old, clock)) {
        qCInfo(lcAppShell) << "remove Persistent Domain";
        defaults.remove(key());
    }
}
