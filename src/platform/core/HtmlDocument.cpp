/*
 * Gives access to a parsed HTML page through a document and light element handles, passing the
 * actual work to a tree object made by a plugin module. Both parse functions clean the bytes, load
 * the module if needed and wrap the resulting tree. The document owns that tree; an element holds
 * just a pointer to it and to one node, so elements must not be used after their document is gone.
 */
#include "platform/core/HtmlDocument.h"

#include "platform/core/HtmlModule.h"
#include "platform/core/ModuleLoader.h"

namespace platform {

// The reading itself is done by the HTML module on libxml2, loaded with the first page read,
// so a start that reads none never maps the library. Without the module no bytes give a
// document (and the log says why).
struct HtmlDocument::Impl {
    std::unique_ptr<HtmlTree> tree;
};

namespace {

ModuleLoader &loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-html"), QStringLiteral("KELVARON_HTML_MODULE"),
                               QStringLiteral(KelvaronHtmlModule_iid), QStringLiteral("HTML"));
    return loader;
}

// Gives null for blank input, a module that cannot be loaded or a failed parse, and the callers
// turn each into nullopt. Blank input is turned away before the loader is asked, so it does not
// load the module.
std::unique_ptr<HtmlTree> read(const QByteArray &utf8, bool fragment)
{
    // libxml2 stops at the first byte that is not UTF-8 when it is told the encoding, so
    // such bytes become U+FFFD first.
    const QByteArray clean = QString::fromUtf8(utf8).toUtf8();
    if (clean.trimmed().isEmpty())
        return nullptr;
    HtmlModule *module = loader().module<HtmlModule>();
    return std::unique_ptr<HtmlTree>(module ? module->parse(clean, fragment) : nullptr);
}

// The cast is valid only for a pointer that began as an HtmlTree, which is what elements() and
// elementById() hand to each Element.
HtmlTree *treeOf(void *tree) { return static_cast<HtmlTree *>(tree); }

} // namespace

std::optional<HtmlDocument> HtmlDocument::parse(const QByteArray &utf8)
{
    std::unique_ptr<HtmlTree> tree = read(utf8, false);
    if (!tree)
        return std::nullopt;
    return HtmlDocument(std::make_unique<Impl>(Impl{std::move(tree)}));
}

// Loads the module ahead of the first page; false means that no parse can succeed for now.
bool HtmlDocument::prepare() { return loader().module<HtmlModule>() != nullptr; }

std::optional<HtmlDocument> HtmlDocument::parseFragment(const QByteArray &utf8)
{
    std::unique_ptr<HtmlTree> tree = read(utf8, true);
    if (!tree)
        return std::nullopt;
    return HtmlDocument(std::make_unique<Impl>(Impl{std::move(tree)}));
}

HtmlDocument::HtmlDocument(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// A move hands over the heap-held tree without changing its address, so existing elements stay
// usable with the new owner. The moved-from document has no tree left, and its methods must not be
// called.
HtmlDocument::HtmlDocument(HtmlDocument &&) noexcept = default;
HtmlDocument &HtmlDocument::operator=(HtmlDocument &&) noexcept = default;
HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::hasHead() const { return d->tree->hasHead(); }

std::optional<QString> HtmlDocument::headMetaContent(const QString &name) const
{
    return d->tree->headMetaContent(name);
}

// An empty callback changes nothing and counts as 0 rewrites.
int HtmlDocument::rewriteAttribute(const QString &element, const QString &attribute, const AttributeRewrite &rewrite)
{
    return rewrite ? d->tree->rewriteAttribute(element, attribute, rewrite) : 0;
}

QByteArray HtmlDocument::html() const { return d->tree->html(); }

QByteArray HtmlDocument::bodyHtml() const { return d->tree->bodyHtml(); }

QList<HtmlDocument::Element> HtmlDocument::elements(const QString &tag) const
{
    QList<Element> list;
    // A null start node searches the whole document; Element::descendants() passes its own node
    // instead.
    for (void *node : d->tree->elements(nullptr, tag))
        list.append(Element(d->tree.get(), node));
    return list;
}

// An unknown id gives an empty Element, whose readers return empty values and whose setters do
// nothing, so callers may chain calls without a check.
HtmlDocument::Element HtmlDocument::elementById(const QString &id) const
{
    void *node = d->tree->elementById(id);
    return node ? Element(d->tree.get(), node) : Element();
}

QString HtmlDocument::Element::tag() const { return node_ ? treeOf(doc_)->tag(node_) : QString(); }

std::optional<QString> HtmlDocument::Element::attribute(const QString &name) const
{
    return node_ ? treeOf(doc_)->attribute(node_, name) : std::nullopt;
}

void HtmlDocument::Element::setAttribute(const QString &name, const QString &value)
{
    if (node_)
        treeOf(doc_)->setAttribute(node_, name, value);
}

QList<HtmlDocument::Element> HtmlDocument::Element::descendants(const QString &tag) const
{
    QList<Element> list;
    if (!node_)
        return list;
    for (void *node : treeOf(doc_)->elements(node_, tag))
        list.append(Element(doc_, node));
    return list;
}

bool HtmlDocument::Element::hasAncestor(const QString &tag) const
{
    return node_ && treeOf(doc_)->hasAncestor(node_, tag);
}

QByteArray HtmlDocument::Element::markup() const { return node_ ? treeOf(doc_)->markup(node_) : QByteArray(); }

QString HtmlDocument::Element::textContent() const { return node_ ? treeOf(doc_)->textContent(node_) : QString(); }

// A blank fragment is refused, so this cannot serve to delete a node. On failure the handle still
// points to its node. On success it becomes empty, since its node has left the document; copies of
// the handle are not reset and must no longer be used.
bool HtmlDocument::Element::replaceWith(const QByteArray &fragmentUtf8)
{
    // The fragment is made valid UTF-8 as any other read is.
    const QByteArray clean = QString::fromUtf8(fragmentUtf8).toUtf8();
    if (!node_ || clean.trimmed().isEmpty() || !treeOf(doc_)->replaceWith(node_, clean))
        return false;
    node_ = nullptr;
    return true;
}

} // namespace platform
