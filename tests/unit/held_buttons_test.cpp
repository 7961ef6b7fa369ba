#include "shell/webview/held_buttons.h"

#include <gtest/gtest.h>

#include "shell/webview/mouse_buttons.h"

namespace vantoro {
namespace {

TEST(HeldButtons, platform_mask_becomes_dom_buttons_with_the_changing_button_settled) {
    struct Case {
        std::uint64_t mask;
        int button;
        bool pressed;
        unsigned buttons;
    };
    const Case cases[] = {
        {0b01000, kBackButton, true, kBackButtonBit},
        {0b00000, kBackButton, true, kBackButtonBit},  // the mask may lag behind the event
        {0b01000, kBackButton, false, 0},
        {0b11001, kForwardButton, false, kPrimaryButtonBit | kBackButtonBit},
        {0b00110, kForwardButton, true, kSecondaryButtonBit | kAuxiliaryButtonBit | kForwardButtonBit},
        {0b100000, kBackButton, false, 0},  // buttons beyond the fifth have no DOM bit
    };
    for (const Case& c : cases) EXPECT_EQ(held_buttons(c.mask, c.button, c.pressed), c.buttons) << c.mask;
}

}  // namespace
}  // namespace vantoro
