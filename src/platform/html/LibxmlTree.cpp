/*
 * Parses HTML bytes into a libxml2 document and answers queries, edits and serialisation on that
 * tree. LibxmlTree::parse builds the document and the tree object owns it until its destructor
 * frees it. The helpers above the class walk the nodes depth first, and the methods convert
 * between Qt strings and UTF-8 around them. A Node handle is a bare xmlNode pointer into the
 * document, so it is valid only while the tree lives and that node has not been replaced.
 */
#include "platform/html/LibxmlTree.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <memory>

namespace platform {

namespace {

const xmlChar *xml(const char *text) { return reinterpret_cast<const xmlChar *>(text); }

// Takes ownership of raw: the text is copied first, then the libxml2 allocation is freed. Pass
// only strings the caller must free, not a pointer into the tree; null gives a null QString.
QString textOf(xmlChar *raw)
{
    const QString text = raw ? QString::fromUtf8(reinterpret_cast<const char *>(raw)) : QString();
    if (raw)
        xmlFree(raw);
    return text;
}

// The type is checked before the name because text and comment nodes carry names of their own. The
// comparison ignores case, so "IMG" matches img.
bool isElement(const xmlNode *node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name && xmlStrcasecmp(node->name, xml(name)) == 0;
}

xmlNode *childElement(xmlNode *parent, const char *name)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next)
        if (isElement(child, name))
            return child;
    return nullptr;
}

// A recovered document may have the head itself as its root, so that is tried before looking
// directly under html.
xmlNode *headOf(xmlDocPtr doc)
{
    xmlNode *root = xmlDocGetRootElement(doc);
    if (isElement(root, "head"))
        return root;
    return isElement(root, "html") ? childElement(root, "head") : nullptr;
}

xmlNode *bodyOf(xmlDocPtr doc)
{
    xmlNode *root = xmlDocGetRootElement(doc);
    if (isElement(root, "body"))
        return root;
    return isElement(root, "html") ? childElement(root, "body") : nullptr;
}

// Keeps a missing attribute (nullopt) apart from one that is present but empty.
std::optional<QString> propertyOf(xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, xml(name));
    if (!value)
        return std::nullopt;
    return textOf(value);
}

// Searches nested elements too, in document order, so a meta that the parser placed inside another
// element is still found. The parent must not be null.
xmlNode *findMeta(xmlNode *parent, const QString &name)
{
    for (xmlNode *child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(child, "meta") && propertyOf(child, "name") == name)
            return child;
        if (xmlNode *inner = findMeta(child, name))
            return inner;
    }
    return nullptr;
}

// Visits every descendant element of parent and offers the value of the named attribute to
// rewrite. Only a returned value is stored and counted: with three matches of which one gives
// nullopt, count grows by two.
void rewriteIn(xmlNode *parent, const char *element, const char *name, const HtmlTree::AttributeRewrite &rewrite,
               int &count)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(child, element)) {
            for (xmlAttr *attr = child->properties; attr; attr = attr->next) {
                if (!attr->name || xmlStrcasecmp(attr->name, xml(name)) != 0)
                    continue;
                const QString value = textOf(xmlNodeGetContent(reinterpret_cast<xmlNode *>(attr)));
                if (const std::optional<QString> replaced = rewrite(value)) {
                    const QByteArray bytes = replaced->toUtf8();
                    // The attribute's own name is passed on, so its spelling stays and the
                    // existing attribute is changed instead of a second one being added.
                    xmlSetProp(child, attr->name, xml(bytes.constData()));
                    ++count;
                }
                break;
            }
        }
        rewriteIn(child, element, name, rewrite, count);
    }
}

// Appends matches in document order, an outer element before those inside it. The starting node
// itself is not tested.
void collect(xmlNode *parent, const char *name, QList<HtmlTree::Node> &into)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(child, name))
            into.append(child);
        collect(child, name, into);
    }
}

xmlNode *findById(xmlNode *parent, const QByteArray &id)
{
    for (xmlNode *child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        xmlChar *value = xmlGetProp(child, xml("id"));
        // Ids are compared byte for byte, so unlike tag names they are case-sensitive.
        const bool match = value && xmlStrcmp(value, xml(id.constData())) == 0;
        if (value)
            xmlFree(value);
        if (match)
            return child;
        if (xmlNode *inner = findById(child, id))
            return inner;
    }
    return nullptr;
}

// Unformatted, so the text keeps its own white space. Without nodes, the whole document.
QByteArray dump(xmlDocPtr doc, xmlNode *first, bool siblings)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    // The buffer grows by what each write needs unless told otherwise: copying all it holds
    // once per write makes a page of a few megabytes take seconds to write.
    xmlBufferSetAllocationScheme(buffer, XML_BUFFER_ALLOC_DOUBLEIT);
    xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(buffer, nullptr);
    if (!out) {
        xmlBufferFree(buffer);
        return {};
    }
    if (first) {
        for (xmlNode *node = first; node; node = siblings ? node->next : nullptr)
            htmlNodeDumpFormatOutput(out, doc, node, "UTF-8", 0);
    } else {
        htmlDocContentDumpFormatOutput(out, doc, "UTF-8", 0);
    }
    // Output may still sit in the writer's own buffer; without the flush the copy below could miss
    // its end.
    xmlOutputBufferFlush(out);
    // The bytes are copied out before both buffers go. Closing the writer does not free the
    // xmlBuffer it was given, hence the separate free.
    const QByteArray text(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlOutputBufferClose(out);
    xmlBufferFree(buffer);
    return text;
}

xmlNode *nodeOf(HtmlTree::Node node) { return static_cast<xmlNode *>(node); }

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

} // namespace

LibxmlTree *LibxmlTree::parse(const QByteArray &utf8, bool fragment)
{
    // A body of our own keeps a fragment where it was: without one libxml2 wraps loose text
    // in <p> and nests sibling elements into each other.
    const QByteArray text = fragment ? QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>")
                                               + utf8 + QByteArrayLiteral("</body></html>")
                                     : utf8;
    xmlDocPtr doc = htmlReadMemory(text.constData(), int(text.size()), nullptr, "UTF-8", kParseOptions);
    if (!doc)
        return nullptr;
    // From here the tree owns the document, so the early return below frees it as well. On
    // success, release() hands the tree to the caller, who must delete it.
    std::unique_ptr<LibxmlTree> tree(new LibxmlTree(doc, fragment));
    if (fragment ? !bodyOf(doc) : !xmlDocGetRootElement(doc))
        return nullptr;
    return tree.release();
}

LibxmlTree::~LibxmlTree() { xmlFreeDoc(doc_); }

bool LibxmlTree::hasHead() const { return headOf(doc_) != nullptr; }

// Gives nullopt when there is no head or no such meta, but an empty string when the meta exists
// without a content attribute.
std::optional<QString> LibxmlTree::headMetaContent(const QString &name) const
{
    xmlNode *head = headOf(doc_);
    if (!head)
        return std::nullopt;
    xmlNode *meta = findMeta(head, name);
    if (!meta)
        return std::nullopt;
    return propertyOf(meta, "content").value_or(QString());
}

int LibxmlTree::rewriteAttribute(const QString &element, const QString &attribute, const AttributeRewrite &rewrite)
{
    const QByteArray elementName = element.toUtf8();
    const QByteArray attributeName = attribute.toUtf8();
    int count = 0;
    // The document structure begins with the same fields as a node, children among them, so the
    // walk can start from it and include the root element.
    rewriteIn(reinterpret_cast<xmlNode *>(doc_), elementName.constData(), attributeName.constData(), rewrite, count);
    return count;
}

QByteArray LibxmlTree::html() const
{
    // A fragment is written without the wrapper that parse put around it: only the body's
    // children, from the first through its siblings. For "a<b>c</b>" that is the text and the b
    // element, with no html or body tags.
    if (fragment_) {
        xmlNode *body = bodyOf(doc_);
        return body->children ? dump(doc_, body->children, true) : QByteArray();
    }
    return dump(doc_, nullptr, false);
}

QByteArray LibxmlTree::bodyHtml() const
{
    xmlNode *body = bodyOf(doc_);
    return body && body->children ? dump(doc_, body->children, true) : QByteArray();
}

// A null under searches the whole document; otherwise only its descendants count, not under
// itself.
QList<HtmlTree::Node> LibxmlTree::elements(Node under, const QString &tag) const
{
    const QByteArray name = tag.toUtf8();
    QList<Node> nodes;
    collect(under ? nodeOf(under) : reinterpret_cast<xmlNode *>(doc_), name.constData(), nodes);
    return nodes;
}

HtmlTree::Node LibxmlTree::elementById(const QString &id) const
{
    return findById(reinterpret_cast<xmlNode *>(doc_), id.toUtf8());
}

QString LibxmlTree::tag(Node node) const
{
    const xmlNode *element = nodeOf(node);
    return element->name ? QString::fromUtf8(reinterpret_cast<const char *>(element->name)).toLower() : QString();
}

// An attribute that is present without a value still gives a filled optional holding empty text.
std::optional<QString> LibxmlTree::attribute(Node node, const QString &name) const
{
    const QByteArray wanted = name.toUtf8();
    for (xmlAttr *attr = nodeOf(node)->properties; attr; attr = attr->next) {
        if (!attr->name || xmlStrcasecmp(attr->name, xml(wanted.constData())) != 0)
            continue;
        return textOf(xmlNodeGetContent(reinterpret_cast<xmlNode *>(attr)));
    }
    return std::nullopt;
}

void LibxmlTree::setAttribute(Node node, const QString &name, const QString &value)
{
    xmlNode *element = nodeOf(node);
    const QByteArray wanted = name.toUtf8();
    const QByteArray bytes = value.toUtf8();
    // An attribute written in another case is the same attribute in HTML: it keeps its name.
    const xmlChar *attrName = xml(wanted.constData());
    // xmlSetProp matches names by exact case, so setting "SRC" where src exists would otherwise
    // add a second attribute.
    for (xmlAttr *attr = element->properties; attr; attr = attr->next)
        if (attr->name && xmlStrcasecmp(attr->name, attrName) == 0) {
            attrName = attr->name;
            break;
        }
    xmlSetProp(element, attrName, xml(bytes.constData()));
}

bool LibxmlTree::hasAncestor(Node node, const QString &tag) const
{
    const QByteArray name = tag.toUtf8();
    // The climb starts at the parent, so a node is not its own ancestor. It passes through the
    // document node, which isElement rejects by type, and ends at null.
    for (xmlNode *parent = nodeOf(node)->parent; parent; parent = parent->parent)
        if (isElement(parent, name.constData()))
            return true;
    return false;
}

QByteArray LibxmlTree::markup(Node node) const { return dump(doc_, nodeOf(node), false); }

QString LibxmlTree::textContent(Node node) const { return textOf(xmlNodeGetContent(nodeOf(node))); }

// Puts the nodes of the parsed fragment where node stood. Both failure returns come before the
// tree is touched, so a fragment that yields no nodes leaves node in place.
bool LibxmlTree::replaceWith(Node node, const QByteArray &fragmentUtf8)
{
    std::unique_ptr<LibxmlTree> parsed(parse(fragmentUtf8, true));
    if (!parsed)
        return false;
    xmlNode *body = bodyOf(parsed->doc_);
    if (!body || !body->children)
        return false;
    xmlNode *element = nodeOf(node);
    for (xmlNode *child = body->children; child; child = child->next) {
        // The parsed nodes belong to a temporary document that is freed on return, so deep copies
        // made for doc_ are inserted instead. Each goes directly before element, which keeps their
        // order: x then y gives x, y, element.
        xmlNode *copy = xmlDocCopyNode(child, doc_, 1);
        // After a successful insert copy must not be used again, since libxml2 may merge a text
        // node into its neighbour and free it. After a failed one it is still ours to free.
        if (copy && !xmlAddPrevSibling(element, copy))
            xmlFreeNode(copy);
    }
    // Unlinking comes first so that the siblings no longer point at the freed node. Handles to
    // element or anything inside it are invalid afterwards.
    xmlUnlinkNode(element);
    xmlFreeNode(element);
    return true;
}

} // namespace platform
