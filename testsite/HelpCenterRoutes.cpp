/*
 * Serves the help centre in two ways. A category lookup needs a session and answers with JSON from
 * the site's data folder, while the web pages are built here as text and show a sign-in form
 * instead of refusing a request without a session. install() ties both to path prefixes, and the
 * site it is given supplies the session, the user and the data for each request.
 */
#include "HelpCenterRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <string>

namespace testsite {

namespace {

// Works character by character, so the & of an entity just written is not escaped again. The
// single quote passes through unchanged, so use the result as element text or inside double
// quotes.
std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// ".../client/category/<key>?loadStructures=true": the theming add-on's category.
Reply themingCategory(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return Reply::json(R"({"message":"Client must be authenticated to access this resource."})", 401);
    // Must equal the prefix install() registers, since its length decides where the key starts: a
    // path ending in "category/12" gives "12" and reads "refinedtheme/category-12".
    const std::string prefix = "/rest/refinedtheme-jsd/latest/client/category/";
    const std::string key = request.decodedPath().substr(prefix.size());
    // A key that isPlainName() refuses is not looked up at all; it gets the same 404 as a category
    // without data.
    const std::string body =
        UrlText::isPlainName(key) ? site.dataFor("refinedtheme/category-" + key, request) : std::string();
    if (body.empty())
        return Reply::json(R"({"message":"No such category."})", 404);
    return Reply::json(body);
}

}  // namespace

std::string HelpCenterRoutes::page(const std::string &path, const std::string &user)
{
    // User and path are escaped here because content goes into the page below as it stands.
    const std::string content = user.empty()
        ? "<h1 id=\"content\">Log in to the help centre</h1><form id=\"login\"><input name=\"username\"></form>"
        : "<h1 id=\"content\">Knowledge base</h1><p id=\"greeting\">Signed in as " + escaped(user)
              + "</p><p>Articles for " + escaped(path) + "</p><a id=\"outside\" href=\"https://example.com/\">Elsewhere</a>"
                "<a id=\"file\" href=\"/secure/attachment/10/report.docx\">report.docx</a>";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Help centre</title></head><body>"
           "<div class=\"ext_ui_announcement ext_ui__announcement ext_ui_color_primary\">Announcement</div>"
           "<div class=\"ext_ui_announcement ext_ui__alert\">Alert</div>"
           "<div class=\"ext_ui_announcement ext_ui__info\">Info</div>"
           "<div class=\"ext_ui_announcement ext_ui__warning\">Warning</div>"
           "<div class=\"rw_banner\">Banner</div>"
           "<div class=\"rw_has_site_switcher\">Sites</div>"
           "<div class=\"rw_layout_group\">Layout</div>"
           "<main>" + content + "</main>"
           "<div id=\"rw_footer\">Footer</div>"
           "</body></html>";
}

void HelpCenterRoutes::install(FakeSite &site)
{
    // The page handlers keep this pointer after install() returns, so the site must outlive them.
    FakeSite *s = &site;
    site.routePrefix("GET", "/rest/refinedtheme-jsd/latest/client/category/", themingCategory);
    for (const char *prefix : {"/kb", "/servicedesk/customer/category/"})
        site.routePrefix("GET", prefix, [s](const RecordedRequest &r) {
            return Reply::html(page(r.decodedPath(), s->sessionUser(r)));
        });
}

}  // namespace testsite
