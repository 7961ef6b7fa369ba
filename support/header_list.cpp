/*
 * Replaces and looks up headers by linear scans over one vector, comparing names through
 * ascii_iequals.
 */
#include "support/header_list.h"

#include "support/ascii.h"

namespace vantoro {

void HeaderList::set(std::string_view name, std::string value) {
    std::erase_if(items_, [&](const Entry& item) { return ascii_iequals(item.first, name); });
    items_.emplace_back(std::string(name), std::move(value));
}

// The pointer refers into items_, so adding or setting a header may invalidate it.
const std::string* HeaderList::find(std::string_view name) const {
    for (const auto& [key, value] : items_)
        if (ascii_iequals(key, name)) return &value;
    return nullptr;
}

}  // namespace vantoro
