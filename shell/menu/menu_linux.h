#pragma once
// How the menu model is rendered on Linux: which items appear, their labels and their
// accelerators. The model itself stays the same on every platform.
#include <string>
#include <vector>

#include "shell/menu/menu_model.h"

namespace vantoro {

// Services and Hide Others have no Linux meaning and are not rendered.
bool shown_on_linux(ItemKind kind);

// A submenu's rendered items grouped between separators; items left out of the rendering
// leave no empty group behind.
std::vector<std::vector<const MenuItem*>> linux_sections(const MenuItem& submenu);

// Accelerator strings for an item; Toggle Full Screen uses F11, the Linux convention
// (its Command-Control-F would fold into Ctrl+F and take find away from the page).
std::vector<std::string> linux_accelerators(const MenuItem& item);

}  // namespace vantoro
