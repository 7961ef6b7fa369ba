/*
 * Translates one key equivalent into AppKit's pair of key string and modifier mask, or into a
 * single GTK accelerator string.
 */
#include "shell/menu/menu_key_equivalent.h"

#include "support/ascii.h"

namespace vantoro {

namespace {
// GTK names punctuation keys by keysym name; letters and digits stand for themselves.
const char* key_name(char c) {
    switch (c) {
        case ',': return "comma";
        case '.': return "period";
        case '+': return "plus";
        case '-': return "minus";
        case '=': return "equal";
        case '/': return "slash";
        case ';': return "semicolon";
        default: return nullptr;
    }
}
}  // namespace

std::string appkit_key_character(const std::optional<KeyEquivalent>& key) {
    if (!key) return {};
    // Lower case matters because AppKit reads an upper-case key equivalent as including Shift,
    // which the mask already states.
    return std::string(1, ascii_lower(key->key));
}

std::uint64_t appkit_modifier_mask(const std::optional<KeyEquivalent>& key) {
    if (!key) return 0;
    std::uint64_t mask = 0;
    // Super and Meta share one bit: Command-Shift-Z gives 1048576 + 131072 = 1179648.
    if (has(key->modifiers, Modifier::Super) || has(key->modifiers, Modifier::Meta)) mask |= kAppKitCommand;
    if (has(key->modifiers, Modifier::Shift)) mask |= kAppKitShift;
    if (has(key->modifiers, Modifier::Alt)) mask |= kAppKitOption;
    if (has(key->modifiers, Modifier::Control)) mask |= kAppKitControl;
    if (key->numeric_pad) mask |= kAppKitNumericPad;
    return mask;
}

std::string linux_accelerator(const KeyEquivalent& key) {
    const Modifier m = key.modifiers;
    std::string out;
    // Three modifiers fold into one prefix, so Super with S and Control with S both give
    // "<Control>s".
    if (has(m, Modifier::Super) || has(m, Modifier::Meta) || has(m, Modifier::Control)) out += "<Control>";
    if (has(m, Modifier::Shift)) out += "<Shift>";
    if (has(m, Modifier::Alt)) out += "<Alt>";
    // Digits need the prefix to stay distinct from the main row: 5 on the pad gives "KP_5",
    // otherwise "5".
    if (key.numeric_pad && is_ascii_digit(key.key)) {
        out += "KP_";
        out += key.key;
    } else if (const char* name = key_name(key.key)) {
        out += name;
    } else {
        out += ascii_lower(key.key);
    }
    return out;
}

}  // namespace vantoro
