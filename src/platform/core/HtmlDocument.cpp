#include "platform/core/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

namespace platform {

struct HtmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    ~Impl()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
};

namespace {

bool isElement(const xmlNode *node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name
           && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

xmlNode *childElement(xmlNode *parent, const char *name)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next)
        if (isElement(child, name))
            return child;
    return nullptr;
}

xmlNode *headOf(xmlDocPtr doc)
{
    xmlNode *root = xmlDocGetRootElement(doc);
    if (isElement(root, "head"))
        return root;
    return isElement(root, "html") ? childElement(root, "head") : nullptr;
}

std::optional<QString> attribute(xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

xmlNode *findMeta(xmlNode *parent, const QString &name)
{
    for (xmlNode *child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(child, "meta") && attribute(child, "name") == name)
            return child;
        if (xmlNode *inner = findMeta(child, name))
            return inner;
    }
    return nullptr;
}

} // namespace

std::optional<HtmlDocument> HtmlDocument::parse(const QByteArray &utf8)
{
    // libxml2 stops at the first byte that is not UTF-8 when it is told the encoding, so
    // such bytes become U+FFFD first.
    const QByteArray clean = QString::fromUtf8(utf8).toUtf8();
    if (clean.trimmed().isEmpty())
        return std::nullopt;
    xmlDocPtr doc = htmlReadMemory(clean.constData(), int(clean.size()), nullptr, "UTF-8",
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return std::nullopt;
    auto impl = std::make_unique<Impl>();
    impl->doc = doc;
    if (!xmlDocGetRootElement(doc))
        return std::nullopt;
    return HtmlDocument(std::move(impl));
}

HtmlDocument::HtmlDocument(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
HtmlDocument::HtmlDocument(HtmlDocument &&) noexcept = default;
HtmlDocument &HtmlDocument::operator=(HtmlDocument &&) noexcept = default;
HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::hasHead() const { return headOf(d->doc) != nullptr; }

std::optional<QString> HtmlDocument::headMetaContent(const QString &name) const
{
    xmlNode *head = headOf(d->doc);
    if (!head)
        return std::nullopt;
    xmlNode *meta = findMeta(head, name);
    if (!meta)
        return std::nullopt;
    return attribute(meta, "content").value_or(QString());
}

} // namespace platform
