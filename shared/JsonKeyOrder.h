#pragma once
// The member order of every document we read or write: keys compared by UTF-16 code unit.
// nlohmann::json keeps members by UTF-8 byte order, which differs for characters above U+FFFF
// against U+E000..U+FFFF, so callers walk members through this instead.

#include <nlohmann/json.hpp>

#include <vector>

// The members of an object, sorted by their keys' UTF-16 code units. The pointers refer into
// `object` and stay valid while it is unchanged.
std::vector<const nlohmann::json::object_t::value_type*> MembersInUtf16Order(
    const nlohmann::json::object_t& object);
