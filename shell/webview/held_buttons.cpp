/*
 * Translates platform button bits to DOM ones, then forces the changing button's bit to match the
 * event.
 */
#include "shell/webview/held_buttons.h"

#include "shell/webview/mouse_buttons.h"

namespace vantoro {

unsigned held_buttons(std::uint64_t mask, int dom_button, bool pressed) {
    unsigned out = 0;
    if (mask & (1u << 0)) out |= kPrimaryButtonBit;
    if (mask & (1u << 1)) out |= kSecondaryButtonBit;
    if (mask & (1u << 2)) out |= kAuxiliaryButtonBit;
    if (mask & (1u << 3)) out |= kBackButtonBit;
    if (mask & (1u << 4)) out |= kForwardButtonBit;
    // Back pressed with platform bit 1 set gives 2 | 8 = 10.
    const unsigned bit = dom_button == kBackButton ? kBackButtonBit : kForwardButtonBit;
    return pressed ? (out | bit) : (out & ~bit);
}

}  // namespace vantoro
