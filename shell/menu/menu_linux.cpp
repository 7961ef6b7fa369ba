/*
 * Fits a submenu to Linux by dropping unsupported items, splitting the rest into sections at
 * separators, and choosing accelerators.
 */
#include "shell/menu/menu_linux.h"

namespace vantoro {

bool shown_on_linux(ItemKind kind) { return kind != ItemKind::Services && kind != ItemKind::HideOthers; }

std::vector<std::vector<const MenuItem*>> linux_sections(const MenuItem& submenu) {
    std::vector<std::vector<const MenuItem*>> sections(1);
    for (const MenuItem& item : submenu.items) {
        if (!shown_on_linux(item.kind)) continue;
        if (item.kind == ItemKind::Separator) {
            // Opening a section only after a non-empty one absorbs leading and repeated
            // separators, including those left around a hidden Services item.
            if (!sections.back().empty()) sections.emplace_back();
        } else {
            sections.back().push_back(&item);
        }
    }
    if (sections.back().empty()) sections.pop_back();
    return sections;
}

std::vector<std::string> linux_accelerators(const MenuItem& item) {
    // F11 wins over whatever key the item carries.
    if (item.kind == ItemKind::FullScreen) return {"F11"};
    if (!item.key || !shown_on_linux(item.kind)) return {};
    return {linux_accelerator(*item.key)};
}

}  // namespace vantoro
