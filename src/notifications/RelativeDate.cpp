/*
 * Turns the date of a notification record into a phrase such as "2 hours ago". of() picks the
 * record's text or number and has fromText() or fromNumber() read it into a moment; format()
 * measures that moment against the now it is handed and lets ICU word it in the given language,
 * for which interfaceLanguage() supplies the stored choice. Text that cannot be read gives no
 * value, and a failure in ICU gives an empty string.
 */
#include "notifications/RelativeDate.h"

#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "site/NotificationDataHolder.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <QTimeZone>

#include <cmath>
#include <memory>

namespace {

// As milliseconds this is a little over three years after 1970, so earlier millisecond values are
// taken as seconds. 1700000000 is read as seconds, 1700000000000 as milliseconds.
constexpr qint64 kMillisecondsAbove = 100000000000LL;

QString toQString(const icu::UnicodeString &text)
{
    // Both types hold UTF-16, so the units are copied as they are; the length is passed because
    // ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

std::optional<QDateTime> RelativeDate::fromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(trimmed, Qt::ISODate);
    // Some companions write a blank between day and time.
    if (!moment.isValid() && trimmed.size() > 10 && trimmed.at(10) == u' ') {
        // The ten characters of yyyy-MM-dd fill indexes 0 to 9, so the separator is at index 10.
        QString withT = trimmed;
        withT[10] = u'T';
        moment = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QDateTime RelativeDate::fromNumber(qint64 value)
{
    if (std::llabs(value) > kMillisecondsAbove)
        return QDateTime::fromMSecsSinceEpoch(value, Qt::UTC);
    return QDateTime::fromSecsSinceEpoch(value, Qt::UTC);
}

std::optional<QDateTime> RelativeDate::of(const NotificationDataHolder &record)
{
    // A text that is present but unreadable gives none; the number is not tried then.
    if (record.notificationCloudDate)
        return fromText(*record.notificationCloudDate);
    if (record.notificationDate)
        return fromNumber(*record.notificationDate);
    return std::nullopt;
}

QString RelativeDate::format(const QDateTime &moment, const QDateTime &now, const QString &language)
{
    const qint64 seconds = now.secsTo(moment);
    const qint64 size = std::llabs(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = double(size);
    // The largest unit that fits is taken and rounded down: 90 minutes become 1 hour, 29 days 4
    // weeks, and 364 days 12 months, as a month counts 30 days.
    if (size >= 365 * 86400) {
        unit = UDAT_REL_UNIT_YEAR, amount = std::floor(double(size) / (365 * 86400));
    } else if (size >= 30 * 86400) {
        unit = UDAT_REL_UNIT_MONTH, amount = std::floor(double(size) / (30 * 86400));
    } else if (size >= 7 * 86400) {
        unit = UDAT_REL_UNIT_WEEK, amount = std::floor(double(size) / (7 * 86400));
    } else if (size >= 86400) {
        unit = UDAT_REL_UNIT_DAY, amount = std::floor(double(size) / 86400);
    } else if (size >= 3600) {
        unit = UDAT_REL_UNIT_HOUR, amount = std::floor(double(size) / 3600);
    } else if (size >= 60) {
        unit = UDAT_REL_UNIT_MINUTE, amount = std::floor(double(size) / 60);
    }
    // A moment before now gives a negative offset, which ICU words as past.
    const double offset = seconds < 0 ? -amount : amount;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
    if (U_FAILURE(status))
        return {};
    status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(locale, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    // formatNumeric keeps the number ("1 day ago") where format could say "yesterday".
    formatter.formatNumeric(offset, unit, text, status);
    if (U_FAILURE(status))
        return {};
    return toQString(text);
}

QString RelativeDate::interfaceLanguage()
{
    const platform::UserDefaults *defaults = platform::Services::current().defaults;
    const QString stored = defaults ? defaults->stringValue(QStringLiteral("currentLanguage")) : QString();
    return stored.isEmpty() ? QStringLiteral("en") : stored;
}
