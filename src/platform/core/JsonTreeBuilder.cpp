/*
 * Turns the parser's events into a tree held in root_. The stack open_ holds the containers not
 * yet closed, innermost last; key() sets target_ to a member's slot, and the next put() or open()
 * fills it. Returning false makes the parser stop.
 */
#include "platform/core/JsonTreeBuilder.h"

namespace platform {

bool JsonTreeBuilder::key(std::string &key)
{
    Open &top = open_.back();
    // The underlying vector is used directly, since the ordered map's own insertion searches the
    // members each time.
    auto &members = static_cast<ojson::object_t::Container &>(*top.node->get_ptr<ojson::object_t *>());
    if (members.size() >= indexFrom && top.index.empty()) {
        for (std::size_t i = 0; i < members.size(); ++i)
            top.index.emplace(members[i].first, i);
    }
    if (!top.index.empty()) {
        // One call both looks up and records: the size is the place the new member takes below.
        // For a repeated key, target_ is the old slot, so {"a":1,"b":2,"a":3} becomes a=3, b=2.
        const auto [at, added] = top.index.emplace(key, members.size());
        if (!added) {
            target_ = &members[at->second].second;
            return true;
        }
    } else {
        for (auto &member : members) {
            if (member.first == key) {
                target_ = &member.second;
                return true;
            }
        }
    }
    members.emplace_back(std::move(key), nullptr);
    // This pointer holds only until the members grow again; the value arrives before the next key,
    // so it is used in time.
    target_ = &members.back().second;
    return true;
}

bool JsonTreeBuilder::put(ojson &&value)
{
    if (open_.empty()) {
        if (started_)
            return false;
        started_ = true;
        root_ = std::move(value);
        return true;
    }
    ojson &top = *open_.back().node;
    if (top.is_array()) {
        top.get_ptr<ojson::array_t *>()->push_back(std::move(value));
    } else {
        *target_ = std::move(value);
        target_ = nullptr;
    }
    return true;
}

bool JsonTreeBuilder::open(ojson &&container)
{
    // With 512 containers open, the next one is refused.
    if (int(open_.size()) >= maxDepth) {
        tooDeep_ = true;
        return false;
    }
    ojson *node = nullptr;
    if (open_.empty()) {
        if (started_)
            return false;
        started_ = true;
        root_ = std::move(container);
        node = &root_;
    } else if (open_.back().node->is_array()) {
        auto &elements = *open_.back().node->get_ptr<ojson::array_t *>();
        elements.push_back(std::move(container));
        node = &elements.back();
    } else {
        *target_ = std::move(container);
        node = target_;
        target_ = nullptr;
    }
    // The node's address stays valid while it is open, because its parent gains no element until
    // it closes.
    open_.push_back({node, {}});
    return true;
}

bool JsonTreeBuilder::close()
{
    open_.pop_back();
    return true;
}

} // namespace platform
