// Dates as sites write them, read in each pattern the app reads them with. Input: the text.
#include "FuzzSupport.h"

#include "site/DateFormatter.h"

#include <QLocale>
#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    static const QList<DateFormatter> formatters{
        DateFormatter(QStringLiteral("dd/MMM/yyyy"), QLocale(QLocale::English), QTimeZone::utc()),
        DateFormatter(QStringLiteral("dd/MMM/yyyy hh:mm AP"), QLocale(QLocale::German), QTimeZone("Europe/Berlin")),
        DateFormatter(QStringLiteral("yyyy-MM-dd"), QLocale::c(), QTimeZone::utc()),
        DateFormatter(QStringLiteral("yyyy-MM-dd'T'HH:mm"), QLocale::c(), QTimeZone("America/New_York")),
        DateFormatter(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzzZZ"), QLocale::c(), QTimeZone::utc()),
    };
    for (const DateFormatter &formatter : formatters) {
        const std::optional<QDateTime> moment = formatter.date(text);
        // A text read as a date gives a moment the app can compare and write.
        if (moment && !moment->isValid())
            fuzz::broken("a date was read as an invalid moment", text.toUtf8());
        if (moment)
            (void)formatter.string(*moment);
    }
    return 0;
}
