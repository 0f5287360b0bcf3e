/*
 * Checks that header bytes are read as UTF-8 where they are valid UTF-8 and as Latin-1 otherwise,
 * and that the header map applies the same reading to its values.
 */
#include "platform/core/HttpTypes.h"

#include <gtest/gtest.h>

namespace {

using platform::HttpResponse;

TEST(HttpTypesTest, HeaderValuesReadAsUtf8AndAsLatin1OnlyWhereTheyAreNot)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QString text;
    };
    // Byte FC cannot occur in UTF-8, so that row must fall back to Latin-1 and still give the same
    // text as the two-byte C3 BC row.
    const Case cases[] = {
        {"plain ASCII", "attachment; filename=report.pdf", QStringLiteral("attachment; filename=report.pdf")},
        {"UTF-8 as sites send it", "filename=Z\xc3\xbcrich.pdf", QStringLiteral("filename=Zürich.pdf")},
        {"a Latin-1 byte that is no UTF-8", "filename=Z\xfcrich.pdf", QStringLiteral("filename=Zürich.pdf")},
        {"Chinese in UTF-8", "\xe6\x8a\xa5\xe5\x91\x8a", QStringLiteral("报告")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HttpResponse::headerText(c.bytes), c.text);
    }

    HttpResponse response;
    // Set-Cookie appears twice on purpose: a map has one value per name, so both must survive,
    // joined by a newline in list order.
    response.headers = {{"X-Reason", "Gesperrt f\xc3\xbcr Sie"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}};
    const QVariantMap map = response.headerMap();
    EXPECT_EQ(map.value(QStringLiteral("X-Reason")).toString(), QStringLiteral("Gesperrt für Sie"));
    EXPECT_EQ(map.value(QStringLiteral("Set-Cookie")).toString(), QStringLiteral("a=1\nb=2"));
}

} // namespace
