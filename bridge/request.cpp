/*
 * Stores headers as a list of pairs whose names are compared without regard to ASCII case.
 */
#include "bridge/request.h"

#include <algorithm>

namespace vantoro {

bool ascii_iequals(std::string_view a, std::string_view b) {
    // Only A to Z are folded, whatever the locale; other bytes must be equal.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void BridgeHeaders::set(std::string_view name, std::string value) {
    // Removing old entries first keeps a name set here unique; a replaced header moves to the end.
    std::erase_if(items_, [&](const auto& item) { return ascii_iequals(item.first, name); });
    items_.emplace_back(std::string(name), std::move(value));
}

const std::string* BridgeHeaders::find(std::string_view name) const {
    for (const auto& [key, value] : items_)
        if (ascii_iequals(key, name)) return &value;
    return nullptr;
}

}  // namespace vantoro
