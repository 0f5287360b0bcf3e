/*
 * Hands the module's parse call to LibxmlTree and returns its result unchanged.
 */
#include "platform/html/HtmlPlugin.h"

#include "platform/html/LibxmlTree.h"

namespace platform {

HtmlTree *HtmlPlugin::parse(const QByteArray &utf8, bool fragment) { return LibxmlTree::parse(utf8, fragment); }

} // namespace platform
