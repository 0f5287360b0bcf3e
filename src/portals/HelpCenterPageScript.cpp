#include "portals/HelpCenterPageScript.h"

QString HelpCenterPageScript::hideThemeChrome()
{
    // The theme draws some of its chrome late: until the document is complete the script
    // looks again every 100 ms.
    return QStringLiteral(
        "(function () {"
        "var hide = function (e) { if (e) { e.style.display = 'none'; } };"
        "var hideHeaderWhenReady = function () {"
        " if (document.readyState !== 'complete') { setTimeout(hideHeaderWhenReady, 100); return; }"
        " ['.ext_ui_announcement.ext_ui__announcement.ext_ui_color_primary',"
        "  '.ext_ui_announcement.ext_ui__alert',"
        "  '.ext_ui_announcement.ext_ui__info',"
        "  '.ext_ui_announcement.ext_ui__warning'].forEach(function (s) {"
        "   Array.prototype.forEach.call(document.querySelectorAll(s), hide); });"
        " ['.rw_banner', '.rw_has_site_switcher', '.rw_layout_group'].forEach(function (s) {"
        "   hide(document.querySelector(s)); });"
        " hide(document.getElementById('rw_footer'));"
        "};"
        "hideHeaderWhenReady();"
        "})();");
}
