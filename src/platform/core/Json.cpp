/*
 * Pairs shared ownership of an nlohmann ordered_json tree with a pointer to one node in it.
 * Lookups and typed reads go through raw() and test the node's type first, so a mismatch gives an
 * empty result instead of a library exception. Indexing hands out further views that hold the same
 * root. Changes go through mutableNode(), which copies the viewed node into a new tree unless this
 * value is the sole holder and views the root. Text crosses between QString and the library as
 * UTF-8.
 */
#include "platform/core/Json.h"

#include "platform/core/JsonTreeBuilder.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace platform {

using ojson = nlohmann::ordered_json;

namespace {
// Failed lookups point at this one node; being static, it outlives the views that hold its bare
// address.
const ojson &nullNode()
{
    static const ojson n;
    return n;
}

std::string utf8(const QString &s)
{
    const QByteArray b = s.toUtf8();
    // The explicit size keeps text with embedded NUL characters whole.
    return std::string(b.constData(), size_t(b.size()));
}

QString fromStd(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

Json::Json() : Json(nullptr) {}
Json::Json(std::nullptr_t) : root_(std::make_shared<ojson>()), node_(root_.get()) {}
Json::Json(bool value) : root_(std::make_shared<ojson>(value)), node_(root_.get()) {}
Json::Json(int value) : root_(std::make_shared<ojson>(value)), node_(root_.get()) {}
Json::Json(qint64 value) : root_(std::make_shared<ojson>(int64_t(value))), node_(root_.get()) {}
Json::Json(quint64 value) : root_(std::make_shared<ojson>(uint64_t(value))), node_(root_.get()) {}
Json::Json(double value) : root_(std::make_shared<ojson>(value)), node_(root_.get()) {}
Json::Json(const QString &value) : root_(std::make_shared<ojson>(utf8(value))), node_(root_.get()) {}
// A null pointer becomes an empty text, not a null value, since std::string must not be built from
// one.
Json::Json(const char *value) : root_(std::make_shared<ojson>(std::string(value ? value : ""))), node_(root_.get()) {}
Json::Json(const ojson &value) : root_(std::make_shared<ojson>(value)), node_(root_.get()) {}
Json::Json(ojson &&value) : root_(std::make_shared<ojson>(std::move(value))), node_(root_.get()) {}
// The node lies inside root's tree or is nullNode(); holding root keeps the former alive.
Json::Json(std::shared_ptr<ojson> root, const ojson *node) : root_(std::move(root)), node_(node) {}
Json::~Json() = default;

Json Json::object() { return Json(ojson::object()); }
Json Json::array() { return Json(ojson::array()); }

Json Json::fromStringList(const QStringList &values)
{
    // Starting from an array makes an empty list give [] rather than null.
    ojson a = ojson::array();
    for (const QString &v : values)
        a.push_back(utf8(v));
    return Json(std::move(a));
}

// On failure the partly built tree is dropped and null returned; error is written only then, so a
// caller's string keeps its old content on success. Text after the first value, as in "[1] x",
// also counts as a failure.
Json Json::parse(const QByteArray &text, bool *ok, QString *error)
{
    if (ok)
        *ok = true;
    if (text.trimmed().isEmpty())
        return Json();
    ojson parsed;
    JsonTreeBuilder builder(parsed);
    if (!ojson::sax_parse(text.constBegin(), text.constEnd(), &builder)) {
        if (ok)
            *ok = false;
        if (error)
            *error = builder.tooDeep() ? QStringLiteral("the text is nested too deeply") : QStringLiteral("the text is not JSON");
        return Json();
    }
    return Json(std::move(parsed));
}

const ojson &Json::raw() const { return node_ ? *node_ : nullNode(); }

Json::Type Json::type() const
{
    const ojson &n = raw();
    switch (n.type()) {
    case ojson::value_t::boolean: return Type::Bool;
    case ojson::value_t::number_integer:
    case ojson::value_t::number_unsigned: return Type::Integer;
    case ojson::value_t::number_float: return Type::Double;
    case ojson::value_t::string: return Type::String;
    case ojson::value_t::array: return Type::Array;
    case ojson::value_t::object: return Type::Object;
    // Whatever the cases above do not name, such as the library's binary values, reads as null.
    default: return Type::Null;
    }
}

bool Json::isEmpty() const
{
    const ojson &n = raw();
    // Numbers and booleans are not empty, so 0 and false give false here.
    return n.is_null() || ((n.is_string() || n.is_array() || n.is_object()) && n.empty());
}

Json Json::operator[](std::string_view key) const
{
    const ojson &n = raw();
    if (n.is_object()) {
        // Uses find() because the library's const operator[] requires the key to exist.
        auto it = n.find(std::string(key));
        if (it != n.end())
            return Json(root_, &*it);
    }
    // A miss is itself a view, so chained lookups through absent members keep reading null.
    return Json(root_, &nullNode());
}

// The temporary UTF-8 string lives until the full expression ends, which covers the call that
// reads the view.
Json Json::operator[](const QString &key) const { return (*this)[std::string_view(utf8(key))]; }

Json Json::operator[](int index) const
{
    const ojson &n = raw();
    if (n.is_array() && index >= 0 && size_t(index) < n.size())
        return Json(root_, &n[size_t(index)]);
    return Json(root_, &nullNode());
}

bool Json::contains(std::string_view key) const
{
    const ojson &n = raw();
    return n.is_object() && n.find(std::string(key)) != n.end();
}

bool Json::contains(const QString &key) const { return contains(std::string_view(utf8(key))); }

int Json::size() const
{
    const ojson &n = raw();
    // The library's own size() is 1 for a string or number, hence the type test.
    return (n.is_array() || n.is_object()) ? int(n.size()) : 0;
}

QStringList Json::keys() const
{
    QStringList out;
    const ojson &n = raw();
    if (n.is_object())
        for (auto it = n.begin(); it != n.end(); ++it)
            out << fromStd(it.key());
    return out;
}

// An object gives its member values, in order and without their keys.
QList<Json> Json::elements() const
{
    QList<Json> out;
    const ojson &n = raw();
    if (n.is_array() || n.is_object())
        for (auto it = n.begin(); it != n.end(); ++it)
            out << Json(root_, &*it);
    return out;
}

std::vector<std::pair<QString, Json>> Json::members() const
{
    std::vector<std::pair<QString, Json>> out;
    const ojson &n = raw();
    if (n.is_object())
        for (auto it = n.begin(); it != n.end(); ++it)
            out.emplace_back(fromStd(it.key()), Json(root_, &*it));
    return out;
}

std::optional<QString> Json::string() const
{
    const ojson &n = raw();
    if (n.is_string())
        return fromStd(n.get_ref<const std::string &>());
    return std::nullopt;
}

std::optional<qint64> Json::integer() const
{
    const ojson &n = raw();
    // is_number_integer() is also true for unsigned values, so these must be tested first:
    // 9223372036854775807 is returned, while 9223372036854775808 has no qint64 form and gives
    // nullopt instead of wrapping to a negative number.
    if (n.is_number_unsigned()) {
        const auto v = n.get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    if (n.is_number_integer())
        return qint64(n.get<int64_t>());
    return std::nullopt;
}

std::optional<double> Json::number() const
{
    const ojson &n = raw();
    if (n.is_number())
        return n.get<double>();
    return std::nullopt;
}

std::optional<bool> Json::boolean() const
{
    const ojson &n = raw();
    if (n.is_boolean())
        return n.get<bool>();
    return std::nullopt;
}

QString Json::stringValue(const QString &fallback) const { return string().value_or(fallback); }
qint64 Json::intValue(qint64 fallback) const { return integer().value_or(fallback); }
double Json::doubleValue(double fallback) const { return number().value_or(fallback); }
bool Json::boolValue(bool fallback) const { return boolean().value_or(fallback); }

QString Json::asText() const
{
    const ojson &n = raw();
    // Strings are returned directly because dump() would add quotes and escapes; the number 10
    // gives "10" and true gives "true".
    if (n.is_string())
        return fromStd(n.get_ref<const std::string &>());
    if (n.is_number() || n.is_boolean())
        return fromStd(n.dump());
    return {};
}

// Gives a node that may be changed without another view noticing. After b = a the root has two
// holders, so b's first change copies the tree; b's later ones then work in place as long as
// nobody else shares it. A reference from here should not be kept past the change it was fetched
// for.
ojson &Json::mutableNode()
{
    // Detach: a view into a shared tree becomes the root of a tree of its own.
    if (!node_ || root_.use_count() > 1 || node_ != root_.get()) {
        // raw() is read before root_ is replaced, while the old tree still exists. For a failed
        // lookup it copies the null node, so the absent member's parent stays unchanged.
        root_ = std::make_shared<ojson>(raw());
        node_ = root_.get();
    }
    return *root_;
}

// A value that is not an object is replaced by one, losing its content: setting "a" on 5 leaves
// only "a". An existing key keeps its place and a new one goes last. If value is another view of
// the same tree, it counts as a holder, so this side detaches and value still reads the old tree.
Json &Json::set(std::string_view key, const Json &value)
{
    ojson &n = mutableNode();
    if (!n.is_object())
        n = ojson::object();
    n[std::string(key)] = value.raw();
    return *this;
}

Json &Json::set(const QString &key, const Json &value) { return set(std::string_view(utf8(key)), value); }

Json &Json::append(const Json &value)
{
    ojson &n = mutableNode();
    if (!n.is_array())
        n = ojson::array();
    n.push_back(value.raw());
    return *this;
}

bool Json::remove(const QString &key)
{
    // Checking first avoids copying a shared tree for nothing, and keeps erase() from being called
    // on a non-object, where it throws.
    if (!contains(key))
        return false;
    mutableNode().erase(utf8(key));
    return true;
}

QByteArray Json::dump() const
{
    // An indent of -1 writes one line. Bytes that are not valid UTF-8 come out as U+FFFD; the
    // library's default handler would throw.
    const std::string s = raw().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray Json::dumpPretty() const
{
    const std::string s = raw().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Compares content, not tree identity. The library compares numbers across types, so 1 equals 1.0.
bool operator==(const Json &a, const Json &b) { return a.raw() == b.raw(); }

} // namespace platform
