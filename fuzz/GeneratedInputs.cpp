/*
 * Builds very large or deeply nested inputs in code and hands them out by fuzz target. A table
 * pairs target and input names with maker functions, so picking a target's inputs builds nothing:
 * the bytes exist once make() is called. The fuzzer's start-up can write them out as files, and
 * the replay program runs them directly. The makers depend on no outside state, so repeated calls
 * give equal bytes.
 */
#include "GeneratedInputs.h"

#include <QRandomGenerator>

namespace {

QByteArray repeated(const QByteArray &piece, int times) { return piece.repeated(times); }

QByteArray nestedArrays() { return repeated("[", 100000) + repeated("]", 100000); }
QByteArray nestedObjects() { return repeated("{\"a\":", 100000) + "1" + repeated("}", 100000); }
// About 1 MB of distinct keys in one object.
QByteArray manyMembers()
{
    QByteArray text = "{";
    // The first key goes without a comma: {"k0":0,"k1":0 and so on.
    for (int i = 0; i < 90000; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    return text + "}";
}

// Each piece opens an array and an object, so this reaches 200000 levels and then simply ends.
QByteArray nestedUnclosed() { return repeated("[{\"k\":", 100000); }

// A panel whose embedded definition nests deeper than any site writes.
QByteArray nestedPanelDefinition()
{
    // The definition is JSON inside an HTML string inside JSON, hence the doubly escaped quotes.
    // The closing run after the arrays ends the related field, option, form field and root object
    // in turn.
    return "{\"html\":\"<div id='intensoExtenderJson'>{\\\"form\\\":[{\\\"fieldId\\\":\\\"f\\\",\\\"options\\\":[{"
           "\\\"relatedFields\\\":[{\\\"fieldId\\\":\\\"g\\\",\\\"x\\\":"
        + repeated("[", 100000) + repeated("]", 100000) + "}]}]}]}</div>\"}";
}

QByteArray hugeAttribute()
{
    // The link's end and an image follow the 16 MB value, so there is still markup to read after
    // it.
    return "<p><a href=\"" + repeated("a", 16 * 1024 * 1024) + "\">link</a><img src=\"x.png\"></p>";
}

QByteArray unclosedLinks() { return repeated("<a href=\"page\">", 10000) + "text"; }

QByteArray cookieHeader()
{
    return "Set-Cookie: JSESSIONID=" + repeated("v", 1024 * 1024) + "; Path=/; Domain=desk.example.com";
}

// Five bytes a pair, 1000000 bytes of pairs in all.
QByteArray cookieHeaderOfPairs() { return "Set-Cookie: " + repeated("a=b; ", 200000); }

// Fixed seed: the same bytes on every run, so a failure can be replayed.
QByteArray randomLine()
{
    QRandomGenerator random(83);
    QByteArray line(64 * 1024, Qt::Uninitialized);
    for (char &c : line)
        c = char(random.bounded(256));
    // Newlines inside would split the input into several lines; the only one left is the one added
    // at the end.
    line.replace('\n', ' ');
    return line + '\n';
}

// The line's newline comes last and the object is never closed.
QByteArray randomLinePayload() { return "{\"push\":" + randomLine(); }

QByteArray longLink() { return "kelvaron://open?baseurl=" + repeated("%", 1024 * 1024); }

// The secret the redactor is handed, then the text that holds it.
QByteArray secretText()
{
    const QByteArray secret = repeated("s", 1024 * 1024);
    // The NUL is added as a char, since a "\0" literal would count as empty text. It is the byte
    // at which fuzz::pieces cuts an input.
    return secret + '\0' + "Cookie: JSESSIONID=" + secret;
}

QByteArray secretAndManyMembers() { return "Zx9Kq2LmTokenValue" + QByteArray(1, '\0') + manyMembers(); }

// About 1 MB of several-column options, every text distinct.
QByteArray distinctColumns()
{
    QByteArray text = "{\"options\":[";
    for (int i = 0; i < 30000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The number goes into the id and both values, so no text repeats: option 7 is
        // {"id":"o7","values":["a7","b7"]}.
        text += (i ? ",{\"id\":\"o" : "{\"id\":\"o") + n + "\",\"values\":[\"a" + n + "\",\"b" + n + "\"]}";
    }
    return text + "]}";
}

// A saved bundle of a thousand rows whose layout places its one subfield a thousand times.
QByteArray wideBundle()
{
    // In both lists 999 pieces end in a comma and a last one does not, making 1000. A reader that
    // visits every place for every row takes a million steps.
    return "{\"cloud\":true,\"extenderFields\":[{\"fieldId\":\"bundledField_1\"}],\"extenderIssue\":{\"properties\":"
           "{\"com.deviniti.extension.bundledfield_1\":{\"s\":["
        + repeated("0,", 999) + "0]}}},\"bundledFields\":[{\"id\":1,\"subfields\":{\"s\":{}},\"layout\":["
        + repeated("{\"i\":\"s\"},", 999) + "{\"i\":\"s\"}]}]}";
}

const QList<GeneratedInput> &all()
{
    // Built on the first call and kept. One maker may serve several targets, as the two HTML ones
    // show.
    static const QList<GeneratedInput> inputs{
        {"json", "nested-arrays-100000", nestedArrays},
        {"json", "nested-objects-100000", nestedObjects},
        {"json", "nested-unclosed-100000", nestedUnclosed},
        {"json", "members-90000", manyMembers},
        {"extender_panel", "nested-definition-100000", nestedPanelDefinition},
        {"html", "attribute-16mb", hugeAttribute},
        {"html", "unclosed-links-10000", unclosedLinks},
        {"comment_html", "attribute-16mb", hugeAttribute},
        {"comment_html", "unclosed-links-10000", unclosedLinks},
        {"cookies", "cookie-value-1mb", cookieHeader},
        {"cookies", "cookie-pairs-1mb", cookieHeaderOfPairs},
        {"socket_lines", "random-bytes-line", randomLine},
        {"socket_lines", "random-bytes-push", randomLinePayload},
        {"links", "link-1mb", longLink},
        {"datafeed_options", "columns-distinct-30000", distinctColumns},
        {"request_details", "bundle-1000-rows-1000-places", wideBundle},
        {"log_redactor", "cookie-secret-1mb", secretText},
        {"log_redactor", "json-members-90000", secretAndManyMembers},
    };
    return inputs;
}

} // namespace

QList<GeneratedInput> GeneratedInput::of(const QByteArray &target)
{
    // Names are compared by content, and a target without rows gets an empty list.
    QList<GeneratedInput> out;
    for (const GeneratedInput &input : all())
        if (target == input.target)
            out.append(input);
    return out;
}
