/*
 * Lists an object's members in UTF-16 key order, each key converted to a QString once before a
 * stable sort.
 */
#include "shared/JsonKeyOrder.h"

#include <QString>

#include <algorithm>
#include <utility>

std::vector<const nlohmann::json::object_t::value_type*> MembersInUtf16Order(
    const nlohmann::json::object_t& object) {
    // Convert each key once; QString compares by UTF-16 code unit.
    std::vector<std::pair<QString, const nlohmann::json::object_t::value_type*>> keyed;
    keyed.reserve(object.size());
    for (const auto& member : object) {
        keyed.emplace_back(QString::fromUtf8(member.first.data(), qsizetype(member.first.size())),
                           &member);
    }
    // Stable, so keys that convert alike keep the object's order; U+10000 (units D800 DC00) sorts
    // before U+E000 here, after it by UTF-8 bytes.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<const nlohmann::json::object_t::value_type*> members;
    members.reserve(keyed.size());
    for (const auto& item : keyed) {
        members.push_back(item.second);
    }
    return members;
}
