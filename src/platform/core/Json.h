#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

// A JSON tree read by key and index. Reading never fails: an absent key, an index out of
// range or a value of another type reads as an empty value. Integers, floating numbers and
// text are kept apart (the text "10" is not the number 10), 64-bit integers stay exact and
// object members keep the order they arrived in.
//
// Copies are cheap views that share the tree; changing a value detaches it first.
class Json {
public:
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };

    Json();
    Json(std::nullptr_t);
    Json(bool value);
    Json(int value);
    Json(qint64 value);
    Json(quint64 value);
    Json(double value);
    Json(const QString &value);
    Json(const char *utf8);
    Json(const nlohmann::ordered_json &value);
    Json(nlohmann::ordered_json &&value);
    ~Json();
    Json(const Json &) = default;
    Json(Json &&) noexcept = default;
    Json &operator=(const Json &) = default;
    Json &operator=(Json &&) noexcept = default;

    static Json object();
    static Json array();
    static Json fromStringList(const QStringList &values);

    // An empty (or all-blank) body reads as null, which is what a 204 or 205 answer carries.
    // Text that is not JSON gives null and ok = false.
    static Json parse(const QByteArray &text, bool *ok = nullptr, QString *error = nullptr);

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }
    // Null, an empty text, array or object.
    bool isEmpty() const;

    Json operator[](std::string_view key) const;
    Json operator[](const QString &key) const;
    Json operator[](const char *key) const { return (*this)[std::string_view(key)]; }
    Json operator[](int index) const;
    bool contains(std::string_view key) const;
    bool contains(const QString &key) const;
    bool contains(const char *key) const { return contains(std::string_view(key)); }
    // Members of an object or elements of an array; 0 for a scalar.
    int size() const;
    QStringList keys() const;
    QList<Json> elements() const;
    std::vector<std::pair<QString, Json>> members() const;

    // Typed reads: the optional forms are empty for any other type.
    std::optional<QString> string() const;
    std::optional<qint64> integer() const;
    std::optional<double> number() const;   // integer or floating
    std::optional<bool> boolean() const;

    QString stringValue(const QString &fallback = {}) const;
    qint64 intValue(qint64 fallback = 0) const;
    double doubleValue(double fallback = 0) const;
    bool boolValue(bool fallback = false) const;
    // Text of a string, integer, floating number or boolean; empty for the rest. For
    // identifiers that some sites send as numbers and others as text.
    QString asText() const;

    // Changes: each detaches this value from the trees it shares.
    Json &set(std::string_view key, const Json &value);
    Json &set(const QString &key, const Json &value);
    Json &set(const char *key, const Json &value) { return set(std::string_view(key), value); }
    Json &append(const Json &value);
    bool remove(const QString &key);

    QByteArray dump() const;         // compact
    QByteArray dumpPretty() const;   // indented by 2
    QString toText() const { return QString::fromUtf8(dump()); }

    const nlohmann::ordered_json &raw() const;

    friend bool operator==(const Json &a, const Json &b);
    friend bool operator!=(const Json &a, const Json &b) { return !(a == b); }

private:
    Json(std::shared_ptr<nlohmann::ordered_json> root, const nlohmann::ordered_json *node);
    nlohmann::ordered_json &mutableNode();

    std::shared_ptr<nlohmann::ordered_json> root_;
    const nlohmann::ordered_json *node_ = nullptr;
};

} // namespace platform
