#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// An HTML page read tolerantly, the way a browser would take it: broken markup is repaired,
// nothing is fetched from the network, and bytes that are not UTF-8 are replaced rather
// than ending the read.
class HtmlDocument {
public:
    // Nothing when the bytes give no document at all (libxml2 found no element to build on).
    static std::optional<HtmlDocument> parse(const QByteArray &utf8);

    // A fragment of HTML as it would sit inside <body> (a field's text, an option's label):
    // html() gives back only that fragment. Nothing when the bytes are blank.
    static std::optional<HtmlDocument> parseFragment(const QByteArray &utf8);
    // Loads the reader now (a module, loaded on first use) for a caller that will parse soon
    // and has time to spare meanwhile, such as a screen waiting for its answers; false when
    // it cannot be loaded.
    static bool prepare();

    HtmlDocument(HtmlDocument &&) noexcept;
    HtmlDocument &operator=(HtmlDocument &&) noexcept;
    ~HtmlDocument();

    bool hasHead() const;
    // The "content" attribute (empty when it has none) of the first <meta> in <head>, in
    // document order, whose "name" attribute is exactly name; nothing without such an element.
    std::optional<QString> headMetaContent(const QString &name) const;

    // Calls rewrite, in document order, with the value of attribute of every element named
    // element (both compared without case) that has it; a value it returns replaces the
    // attribute's. Returns how many attributes were replaced.
    using AttributeRewrite = std::function<std::optional<QString>(const QString &value)>;
    int rewriteAttribute(const QString &element, const QString &attribute, const AttributeRewrite &rewrite);

    // The markup as UTF-8: the whole document, or for a fragment only its own nodes.
    QByteArray html() const;
    // The markup inside <body> (empty without a body).
    QByteArray bodyHtml() const;

    // One element of the document. It stays valid while the document lives and the element
    // has not been replaced; a default-made one is null and answers nothing.
    class Element {
    public:
        Element() = default;
        bool isNull() const { return node_ == nullptr; }
        friend bool operator==(const Element &a, const Element &b) { return a.node_ == b.node_; }
        // The element's name in lower case.
        QString tag() const;
        // The attribute's value (compared without case); nothing when the element lacks it.
        std::optional<QString> attribute(const QString &name) const;
        // Sets (or adds) the attribute; the value is escaped when the document is written.
        void setAttribute(const QString &name, const QString &value);
        // The elements named tag inside this one, in document order.
        QList<Element> descendants(const QString &tag) const;
        // Whether an element named tag holds this one.
        bool hasAncestor(const QString &tag) const;
        // The element and its content as the document would write them.
        QByteArray markup() const;
        // The text of the element and everything inside it, entities decoded, tags left out.
        QString textContent() const;
        // Puts the nodes of an HTML fragment where the element stands; the element goes.
        // False when the fragment gives no nodes (the element then stays).
        bool replaceWith(const QByteArray &fragmentUtf8);

    private:
        friend class HtmlDocument;
        Element(void *doc, void *node) : doc_(doc), node_(node) {}
        void *doc_ = nullptr;
        void *node_ = nullptr;
    };
    // Every element named tag (compared without case), in document order.
    QList<Element> elements(const QString &tag) const;
    // The first element, in document order, whose "id" attribute is exactly id; a null
    // element when there is none.
    Element elementById(const QString &id) const;

private:
    struct Impl;
    explicit HtmlDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform
