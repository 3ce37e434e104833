#pragma once

#include "foundation/StoredFile.h"
#include "foundation/StoredJson.h"

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrin::storedfile {

// Builds the document from a parser's events (nlohmann's SAX interface),
// refusing (StoredFileUnreadable) what the limits do not allow as it goes.
// parseJson drives it with nlohmann's parser; a reader that parses another
// way drives it with the same events and so keeps the same limits.
// nlohmann's own builder inserts each key with a linear search of the
// object, quadratic in its width; here a wide object finds its keys through
// a hash index while it is built.
class BoundedBuilder {
public:
    using Json = stored::Json;

    explicit BoundedBuilder(const Limits& limits) : limits_(limits) {}

    Json take() { return std::move(root_); }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) {
        Json* made = open(Json::object());
        open_.push_back({made, {}, nullptr});
        return true;
    }
    bool key(Json::string_t& name) {
        auto& object = open_.back();
        auto& members = static_cast<Json::object_t::Container&>(*object.json->get_ptr<Json::object_t*>());
        if (object.index.empty() && members.size() >= indexAbove) {
            for (std::size_t i = 0; i < members.size(); ++i) object.index.emplace(members[i].first, i);
        }
        std::size_t found = members.size();
        if (!object.index.empty()) {
            if (const auto at = object.index.find(name); at != object.index.end()) found = at->second;
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    found = i;
                    break;
                }
            }
        }
        if (found == members.size()) {
            if (members.size() >= limits_.maxMembers) {
                throw StoredFileUnreadable(
                    fmt::format("The data has an object of more than {} members.", limits_.maxMembers));
            }
            if (!object.index.empty()) object.index.emplace(name, members.size());
            members.emplace_back(std::move(name), Json());
        }
        object.pending = &members[found].second;
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        Json* made = open(Json::array());
        open_.push_back({made, {}, nullptr});
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
        throw StoredFileUnreadable(std::string("The data is not valid JSON: ") + error.what());
    }

private:
    // Small objects are searched directly; wider ones get an index.
    static constexpr std::size_t indexAbove = 16;

    struct Open {
        Json* json;
        std::unordered_map<std::string, std::size_t> index;
        Json* pending; // the value slot of the last key (objects only)
    };

    Json* place(Json&& value) {
        if (++values_ > limits_.maxValues) {
            throw StoredFileUnreadable(fmt::format("The data holds more than {} values.", limits_.maxValues));
        }
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        auto& parent = open_.back();
        if (parent.json->is_array()) {
            auto& elements = *parent.json->get_ptr<Json::array_t*>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *parent.pending = std::move(value);
        return parent.pending;
    }
    bool put(Json&& value) {
        place(std::move(value));
        return true;
    }
    Json* open(Json&& container) {
        if (open_.size() >= limits_.maxDepth) {
            throw StoredFileUnreadable(fmt::format("The data is nested deeper than {} levels.", limits_.maxDepth));
        }
        return place(std::move(container));
    }

    const Limits& limits_;
    Json root_;
    std::vector<Open> open_;
    std::size_t values_ = 0;
};

} // namespace kestrin::storedfile
