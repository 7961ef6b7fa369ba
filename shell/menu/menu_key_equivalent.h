#pragma once
// Key equivalents of menu items and their translation into each platform's terms.
#include <cstdint>
#include <optional>
#include <string>

namespace vantoro {

// Modifier set of a key equivalent; Super is the Command key on macOS.
enum class Modifier : std::uint8_t {
    None = 0,
    Super = 1 << 0,
    Meta = 1 << 1,
    Shift = 1 << 2,
    Alt = 1 << 3,  // Option on macOS
    Control = 1 << 4,
};

constexpr Modifier operator|(Modifier a, Modifier b) {
    return static_cast<Modifier>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Modifier set, Modifier m) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(m)) != 0;
}

// A key and its modifiers, e.g. Command-Shift-Z. Keys are ASCII characters.
struct KeyEquivalent {
    char key = 0;
    Modifier modifiers = Modifier::None;
    bool numeric_pad = false;
    bool operator==(const KeyEquivalent&) const = default;
};

// AppKit's NSEventModifierFlag values, so the macOS back end only copies them.
inline constexpr std::uint64_t kAppKitShift = 1ull << 17;
inline constexpr std::uint64_t kAppKitControl = 1ull << 18;
inline constexpr std::uint64_t kAppKitOption = 1ull << 19;
inline constexpr std::uint64_t kAppKitCommand = 1ull << 20;
inline constexpr std::uint64_t kAppKitNumericPad = 1ull << 21;

// The key-equivalent string of a native macOS item: the key in lower case, empty for none.
std::string appkit_key_character(const std::optional<KeyEquivalent>& key);
// Its modifier mask: Command for Super or Meta, plus Shift, Option, Control, numeric pad.
std::uint64_t appkit_modifier_mask(const std::optional<KeyEquivalent>& key);

// A GTK accelerator string ("<Control><Shift>z"). Linux has no Command key, so Super and
// Meta become Control; Option becomes Alt.
std::string linux_accelerator(const KeyEquivalent& key);

}  // namespace vantoro
