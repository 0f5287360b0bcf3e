#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <optional>

namespace platform {

// One parsed HTML page of the HTML module. Nodes are handles of the tree; they stay valid
// while the tree lives and the node has not been replaced. Only HtmlDocument uses it.
class HtmlTree {
public:
    using Node = void *;
    using AttributeRewrite = std::function<std::optional<QString>(const QString &value)>;

    virtual ~HtmlTree() = default;

    virtual bool hasHead() const = 0;
    virtual std::optional<QString> headMetaContent(const QString &name) const = 0;
    virtual int rewriteAttribute(const QString &element, const QString &attribute, const AttributeRewrite &rewrite) = 0;
    virtual QByteArray html() const = 0;
    virtual QByteArray bodyHtml() const = 0;
    // Every element named tag under node (the whole tree for a null node), in document order.
    virtual QList<Node> elements(Node under, const QString &tag) const = 0;
    virtual Node elementById(const QString &id) const = 0;

    virtual QString tag(Node node) const = 0;
    virtual std::optional<QString> attribute(Node node, const QString &name) const = 0;
    virtual void setAttribute(Node node, const QString &name, const QString &value) = 0;
    virtual bool hasAncestor(Node node, const QString &tag) const = 0;
    virtual QByteArray markup(Node node) const = 0;
    virtual QString textContent(Node node) const = 0;
    // Puts the nodes of fragment where node stands and frees node; false (node kept) when
    // the fragment gives no nodes.
    virtual bool replaceWith(Node node, const QByteArray &fragmentUtf8) = 0;
};

// The entry of the HTML module, which reads pages with libxml2. Only this header is shared
// by the app and the module, so it holds no libxml2 type.
class HtmlModule {
public:
    virtual ~HtmlModule() = default;

    // The page (or, with fragment, the markup as it would sit inside <body>) read from valid
    // UTF-8; null when it gives no document. The caller owns the tree.
    virtual HtmlTree *parse(const QByteArray &utf8, bool fragment) = 0;
};

} // namespace platform

#define KelvaronHtmlModule_iid "org.kelvaron.platform.HtmlModule/1"
Q_DECLARE_INTERFACE(platform::HtmlModule, KelvaronHtmlModule_iid)
