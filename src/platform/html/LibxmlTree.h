#pragma once

#include "platform/core/HtmlModule.h"

#include <libxml/tree.h>

namespace platform {

// An HTML page as libxml2's tree, read tolerantly: broken markup is repaired and nothing
// is fetched from the network.
class LibxmlTree final : public HtmlTree {
public:
    // Null when the bytes give no document (no root element, or for a fragment no body).
    static LibxmlTree *parse(const QByteArray &utf8, bool fragment);
    ~LibxmlTree() override;

    bool hasHead() const override;
    std::optional<QString> headMetaContent(const QString &name) const override;
    int rewriteAttribute(const QString &element, const QString &attribute, const AttributeRewrite &rewrite) override;
    QByteArray html() const override;
    QByteArray bodyHtml() const override;
    QList<Node> elements(Node under, const QString &tag) const override;
    Node elementById(const QString &id) const override;

    QString tag(Node node) const override;
    std::optional<QString> attribute(Node node, const QString &name) const override;
    void setAttribute(Node node, const QString &name, const QString &value) override;
    bool hasAncestor(Node node, const QString &tag) const override;
    QByteArray markup(Node node) const override;
    QString textContent(Node node) const override;
    bool replaceWith(Node node, const QByteArray &fragmentUtf8) override;

private:
    LibxmlTree(xmlDocPtr doc, bool fragment) : doc_(doc), fragment_(fragment) {}

    xmlDocPtr doc_;
    bool fragment_;
};

} // namespace platform
