#include "portals/HelpCenterPageScript.h"

QString HelpCenterPageScript::hideThemeChrome()
{
    return QStringLiteral(
        "(function () {"
        "var hide = function (e) { if (e) { e.style.display = 'none'; } };"
        "['ext_ui_announcement ext_ui__announcement ext_ui_color_primary',"
        " 'ext_ui_announcement ext_ui__alert',"
        " 'ext_ui_announcement ext_ui__info',"
        " 'ext_ui_announcement ext_ui__warning'].forEach(function (c) {"
        "  Array.prototype.forEach.call(document.getElementsByClassName(c), hide); });"
        "['rw_banner', 'rw_has_site_switcher', 'rw_layout_group'].forEach(function (c) {"
        "  hide(document.getElementsByClassName(c)[0]); });"
        "hide(document.getElementById('rw_footer'));"
        "})();");
}
