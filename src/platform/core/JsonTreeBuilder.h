#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// Builds the tree of a JSON text as the parser reads it (its SAX events), within two
// limits the parser's own builder lacks: nesting deeper than maxDepth ends the read (copying,
// comparing and writing a tree recurse once per level, and would overflow the stack on a
// hostile answer nested a hundred thousand deep), and an object's keys are found through an
// index once it grows, so an object of many members is read in linear time rather than by
// searching its members for every key. As with the parser, a repeated key keeps its first
// place and takes its last value.
class JsonTreeBuilder {
public:
    using ojson = nlohmann::ordered_json;
    static constexpr int maxDepth = 512;

    explicit JsonTreeBuilder(ojson &root) : root_(root) {}
    bool tooDeep() const { return tooDeep_; }

    bool null() { return put(ojson(nullptr)); }
    bool boolean(bool value) { return put(ojson(value)); }
    bool number_integer(ojson::number_integer_t value) { return put(ojson(value)); }
    bool number_unsigned(ojson::number_unsigned_t value) { return put(ojson(value)); }
    bool number_float(ojson::number_float_t value, const std::string &) { return put(ojson(value)); }
    bool string(std::string &value) { return put(ojson(std::move(value))); }
    bool binary(ojson::binary_t &value) { return put(ojson::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(ojson::object()); }
    bool key(std::string &key);
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(ojson::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    struct Open {
        ojson *node;
        // Key to place among the object's members, made once the object has many.
        std::unordered_map<std::string, std::size_t> index;
    };
    static constexpr std::size_t indexFrom = 16;

    bool put(ojson &&value);
    bool open(ojson &&container);
    bool close();

    ojson &root_;
    std::vector<Open> open_;
    ojson *target_ = nullptr;   // where the value after a key goes
    bool started_ = false;
    bool tooDeep_ = false;
};

} // namespace platform
