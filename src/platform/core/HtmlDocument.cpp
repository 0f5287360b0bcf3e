#include "platform/core/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <cstring>

namespace platform {

struct HtmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    bool fragment = false;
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

xmlNode *bodyOf(xmlDocPtr doc)
{
    xmlNode *root = xmlDocGetRootElement(doc);
    if (isElement(root, "body"))
        return root;
    return isElement(root, "html") ? childElement(root, "body") : nullptr;
}

void rewriteIn(xmlNode *parent, const char *element, const char *name, const HtmlDocument::AttributeRewrite &rewrite,
               int &count)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(child, element)) {
            for (xmlAttr *attr = child->properties; attr; attr = attr->next) {
                if (!attr->name || xmlStrcasecmp(attr->name, reinterpret_cast<const xmlChar *>(name)) != 0)
                    continue;
                xmlChar *raw = xmlNodeGetContent(reinterpret_cast<xmlNode *>(attr));
                const QString value = raw ? QString::fromUtf8(reinterpret_cast<const char *>(raw)) : QString();
                if (raw)
                    xmlFree(raw);
                if (const std::optional<QString> replaced = rewrite(value)) {
                    const QByteArray bytes = replaced->toUtf8();
                    xmlSetProp(child, attr->name, reinterpret_cast<const xmlChar *>(bytes.constData()));
                    ++count;
                }
                break;
            }
        }
        rewriteIn(child, element, name, rewrite, count);
    }
}

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

} // namespace

std::optional<HtmlDocument> HtmlDocument::parse(const QByteArray &utf8)
{
    // libxml2 stops at the first byte that is not UTF-8 when it is told the encoding, so
    // such bytes become U+FFFD first.
    const QByteArray clean = QString::fromUtf8(utf8).toUtf8();
    if (clean.trimmed().isEmpty())
        return std::nullopt;
    xmlDocPtr doc = htmlReadMemory(clean.constData(), int(clean.size()), nullptr, "UTF-8", kParseOptions);
    if (!doc)
        return std::nullopt;
    auto impl = std::make_unique<Impl>();
    impl->doc = doc;
    if (!xmlDocGetRootElement(doc))
        return std::nullopt;
    return HtmlDocument(std::move(impl));
}

std::optional<HtmlDocument> HtmlDocument::parseFragment(const QByteArray &utf8)
{
    const QByteArray clean = QString::fromUtf8(utf8).toUtf8();
    if (clean.trimmed().isEmpty())
        return std::nullopt;
    // A body of our own keeps the fragment where it was: without one libxml2 wraps loose text
    // in <p> and nests sibling elements into each other.
    const QByteArray wrapped = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>")
                               + clean + QByteArrayLiteral("</body></html>");
    xmlDocPtr doc = htmlReadMemory(wrapped.constData(), int(wrapped.size()), nullptr, "UTF-8", kParseOptions);
    if (!doc)
        return std::nullopt;
    auto impl = std::make_unique<Impl>();
    impl->doc = doc;
    impl->fragment = true;
    if (!bodyOf(doc))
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

int HtmlDocument::rewriteAttribute(const QString &element, const QString &attribute, const AttributeRewrite &rewrite)
{
    if (!rewrite)
        return 0;
    const QByteArray elementName = element.toUtf8();
    const QByteArray attributeName = attribute.toUtf8();
    int count = 0;
    rewriteIn(reinterpret_cast<xmlNode *>(d->doc), elementName.constData(), attributeName.constData(), rewrite, count);
    return count;
}

namespace {

void collect(xmlNode *parent, const char *name, QList<xmlNode *> &into)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(child, name))
            into.append(child);
        collect(child, name, into);
    }
}

QByteArray dumpNodes(xmlDocPtr doc, xmlNode *first, bool siblings)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(buffer, nullptr);
    if (!out) {
        xmlBufferFree(buffer);
        return {};
    }
    for (xmlNode *node = first; node; node = siblings ? node->next : nullptr)
        htmlNodeDumpFormatOutput(out, doc, node, "UTF-8", 0);
    xmlOutputBufferFlush(out);
    const QByteArray text(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlOutputBufferClose(out);
    xmlBufferFree(buffer);
    return text;
}

} // namespace

QList<HtmlDocument::Element> HtmlDocument::elements(const QString &tag) const
{
    const QByteArray name = tag.toUtf8();
    QList<xmlNode *> nodes;
    collect(reinterpret_cast<xmlNode *>(d->doc), name.constData(), nodes);
    QList<Element> list;
    list.reserve(nodes.size());
    for (xmlNode *node : nodes)
        list.append(Element(d->doc, node));
    return list;
}

namespace {

xmlNode *findById(xmlNode *parent, const QByteArray &id)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        xmlChar *value = xmlGetProp(child, reinterpret_cast<const xmlChar *>("id"));
        const bool match = value && xmlStrcmp(value, reinterpret_cast<const xmlChar *>(id.constData())) == 0;
        if (value)
            xmlFree(value);
        if (match)
            return child;
        if (xmlNode *inner = findById(child, id))
            return inner;
    }
    return nullptr;
}

} // namespace

HtmlDocument::Element HtmlDocument::elementById(const QString &id) const
{
    xmlNode *node = findById(reinterpret_cast<xmlNode *>(d->doc), id.toUtf8());
    return node ? Element(d->doc, node) : Element();
}

QByteArray HtmlDocument::bodyHtml() const
{
    xmlNode *body = bodyOf(d->doc);
    return body && body->children ? dumpNodes(d->doc, body->children, true) : QByteArray();
}

QString HtmlDocument::Element::tag() const
{
    const auto *node = static_cast<xmlNode *>(node_);
    return node && node->name ? QString::fromUtf8(reinterpret_cast<const char *>(node->name)).toLower() : QString();
}

std::optional<QString> HtmlDocument::Element::attribute(const QString &name) const
{
    auto *node = static_cast<xmlNode *>(node_);
    if (!node)
        return std::nullopt;
    const QByteArray wanted = name.toUtf8();
    for (xmlAttr *attr = node->properties; attr; attr = attr->next) {
        if (!attr->name || xmlStrcasecmp(attr->name, reinterpret_cast<const xmlChar *>(wanted.constData())) != 0)
            continue;
        xmlChar *raw = xmlNodeGetContent(reinterpret_cast<xmlNode *>(attr));
        const QString value = raw ? QString::fromUtf8(reinterpret_cast<const char *>(raw)) : QString();
        if (raw)
            xmlFree(raw);
        return value;
    }
    return std::nullopt;
}

void HtmlDocument::Element::setAttribute(const QString &name, const QString &value)
{
    auto *node = static_cast<xmlNode *>(node_);
    if (!node)
        return;
    const QByteArray wanted = name.toUtf8();
    const QByteArray bytes = value.toUtf8();
    // An attribute written in another case is the same attribute in HTML: it keeps its name.
    const xmlChar *attrName = reinterpret_cast<const xmlChar *>(wanted.constData());
    for (xmlAttr *attr = node->properties; attr; attr = attr->next)
        if (attr->name && xmlStrcasecmp(attr->name, attrName) == 0) {
            attrName = attr->name;
            break;
        }
    xmlSetProp(node, attrName, reinterpret_cast<const xmlChar *>(bytes.constData()));
}

QList<HtmlDocument::Element> HtmlDocument::Element::descendants(const QString &tag) const
{
    QList<Element> list;
    if (!node_)
        return list;
    const QByteArray name = tag.toUtf8();
    QList<xmlNode *> nodes;
    collect(static_cast<xmlNode *>(node_), name.constData(), nodes);
    for (xmlNode *node : nodes)
        list.append(Element(doc_, node));
    return list;
}

bool HtmlDocument::Element::hasAncestor(const QString &tag) const
{
    const QByteArray name = tag.toUtf8();
    for (xmlNode *node = node_ ? static_cast<xmlNode *>(node_)->parent : nullptr; node; node = node->parent)
        if (isElement(node, name.constData()))
            return true;
    return false;
}

QByteArray HtmlDocument::Element::markup() const
{
    return node_ ? dumpNodes(static_cast<xmlDocPtr>(doc_), static_cast<xmlNode *>(node_), false) : QByteArray();
}

QString HtmlDocument::Element::textContent() const
{
    auto *node = static_cast<xmlNode *>(node_);
    if (!node)
        return {};
    xmlChar *raw = xmlNodeGetContent(node);
    const QString text = raw ? QString::fromUtf8(reinterpret_cast<const char *>(raw)) : QString();
    if (raw)
        xmlFree(raw);
    return text;
}

bool HtmlDocument::Element::replaceWith(const QByteArray &fragmentUtf8)
{
    auto *node = static_cast<xmlNode *>(node_);
    auto *doc = static_cast<xmlDocPtr>(doc_);
    if (!node || !doc)
        return false;
    std::optional<HtmlDocument> parsed = HtmlDocument::parseFragment(fragmentUtf8);
    if (!parsed)
        return false;
    xmlNode *body = bodyOf(parsed->d->doc);
    if (!body || !body->children)
        return false;
    for (xmlNode *child = body->children; child; child = child->next) {
        xmlNode *copy = xmlDocCopyNode(child, doc, 1);
        if (copy && !xmlAddPrevSibling(node, copy))
            xmlFreeNode(copy);
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
    node_ = nullptr;
    return true;
}

QByteArray HtmlDocument::html() const
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(buffer, nullptr);
    if (!out) {
        xmlBufferFree(buffer);
        return {};
    }
    // Unformatted, so the text keeps its own white space.
    if (d->fragment) {
        for (xmlNode *node = bodyOf(d->doc)->children; node; node = node->next)
            htmlNodeDumpFormatOutput(out, d->doc, node, "UTF-8", 0);
    } else {
        htmlDocContentDumpFormatOutput(out, d->doc, "UTF-8", 0);
    }
    xmlOutputBufferFlush(out);
    const QByteArray text(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlOutputBufferClose(out);
    xmlBufferFree(buffer);
    return text;
}

} // namespace platform
