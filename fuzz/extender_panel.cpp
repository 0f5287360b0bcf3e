// The extender add-on's panel of a server site's create page: the panel's JSON, the page
// markup inside it and the definition embedded in that markup.
#include "FuzzSupport.h"

#include "platform/core/Json.h"
#include "site/CommonExtenderPanel.h"

using platform::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    bool ok = false;
    const Json panel = Json::parse(input, &ok);
    if (ok)
        (void)CommonExtenderPanel::parseExtenderConditions(panel);
    // The same bytes as the panel's markup, and as the definition's own text.
    const QString text = QString::fromUtf8(input);
    (void)CommonExtenderPanel::parseExtenderConditions(Json::object().set("html", Json(text)));
    const QString embedded = QStringLiteral("<div id=\"intensoExtenderJson\">") + text.toHtmlEscaped() + QStringLiteral("</div>");
    (void)CommonExtenderPanel::parseExtenderConditions(Json::object().set("html", Json(embedded)));
    return 0;
}
