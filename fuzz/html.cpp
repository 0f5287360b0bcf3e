// The HTML reader, its attribute rewriting and serialising, and the site's link rewriting, over
// page and fragment markup as a site sends it.
#include "FuzzSupport.h"

#include "platform/core/HtmlDocument.h"
#include "site/CommonLinks.h"
#include "site/UserInfo.h"

using platform::HtmlDocument;

namespace {

// Nothing is compared here: the results are discarded, so only a crash, a hang or a sanitizer
// report can fail this pass.
void readPage(const QByteArray &markup)
{
    std::optional<HtmlDocument> page = HtmlDocument::parse(markup);
    if (!page)
        return;
    (void)page->hasHead();
    (void)page->headMetaContent(QStringLiteral("ajs-version-number"));
    for (const HtmlDocument::Element &link : page->elements(QStringLiteral("a"))) {
        (void)link.attribute(QStringLiteral("href"));
        (void)link.hasAncestor(QStringLiteral("p"));
        (void)link.textContent();
    }
    // The id is looked up without a check, so on markup that lacks it both calls below run on
    // whatever elementById() returns for no match.
    const HtmlDocument::Element definition = page->elementById(QStringLiteral("intensoExtenderJson"));
    (void)definition.textContent();
    (void)definition.markup();
    // Runs before html() and bodyHtml() so that both write out the changed tree; a link to "/a"
    // becomes "/a#".
    page->rewriteAttribute(QStringLiteral("a"), QStringLiteral("href"),
                           [](const QString &value) -> std::optional<QString> { return value + u'#'; });
    (void)page->html();
    (void)page->bodyHtml();
}

void readFragment(const QByteArray &markup, const QByteArray &replacement)
{
    std::optional<HtmlDocument> fragment = HtmlDocument::parseFragment(markup);
    if (!fragment)
        return;
    fragment->rewriteAttribute(QStringLiteral("img"), QStringLiteral("src"),
                               [](const QString &value) -> std::optional<QString> { return u'/' + value; });
    QList<HtmlDocument::Element> paragraphs = fragment->elements(QStringLiteral("p"));
    // Markup without a p element has nothing to replace, and first() needs a non-empty list.
    if (!paragraphs.isEmpty())
        paragraphs.first().replaceWith(replacement);
    (void)fragment->html();
}

// An attribute value set on an element must read back the same after writing the markup:
// quotes or brackets in it must never end the attribute or the element.
void checkAttributeEscaping(const QByteArray &valueBytes)
{
    const QString value = QString::fromUtf8(valueBytes);
    if (value.toUtf8() != valueBytes)
        return;   // not UTF-8: the reader replaces such bytes by design
    // Control characters, tab and newline included, end the check. So does any character beyond
    // U+FFFF, since QString holds it as two surrogates.
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate() || c.isNonCharacter())
            return;
    // This fixed markup holds exactly one link, which is why the result and first() are used
    // unchecked.
    std::optional<HtmlDocument> fragment = HtmlDocument::parseFragment("<a href=\"x\">t</a>");
    QList<HtmlDocument::Element> links = fragment->elements(QStringLiteral("a"));
    links.first().setAttribute(QStringLiteral("title"), value);
    const QByteArray written = fragment->html();
    std::optional<HtmlDocument> again = HtmlDocument::parseFragment(written);
    const QList<HtmlDocument::Element> read = again ? again->elements(QStringLiteral("a")) : QList<HtmlDocument::Element>();
    // A failed second parse leaves the list empty and is reported too. A count other than one
    // means the value broke out of its attribute and changed the elements.
    if (read.size() != 1 || read.first().attribute(QStringLiteral("title")) != value)
        fuzz::broken("an attribute did not survive writing", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    // Both parts are indexed unchecked, so pieces() must return two entries even when the input
    // has no separator.
    const QList<QByteArray> parts = fuzz::pieces(input, 2);
    readPage(input);
    readFragment(parts[0], parts[1]);
    // The cut at 4096 bytes can split a multi-byte character; the UTF-8 comparison then fails and
    // the check is skipped.
    checkAttributeEscaping(parts[1].left(4096));

    auto site = std::make_shared<UserInfo>();
    site->url = QStringLiteral("https://desk.example.com/jira");
    (void)CommonLinks(site).absolutizeHtmlLinks(QString::fromUtf8(input));
    (void)CommonLinks(site).requestTypeIconURL(QString::fromUtf8(parts[1]));
    return 0;
}
