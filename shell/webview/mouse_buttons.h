#pragma once
// The back and forward mouse buttons, delivered to the page as synthetic mouse events
// and, unless the page prevents the release, moving through its history.
#include <optional>
#include <string>

namespace vantoro {

// DOM button numbers of the two extra buttons.
inline constexpr int kBackButton = 3;
inline constexpr int kForwardButton = 4;

// DOM `buttons` bits.
inline constexpr unsigned kPrimaryButtonBit = 1;
inline constexpr unsigned kSecondaryButtonBit = 2;
inline constexpr unsigned kAuxiliaryButtonBit = 4;
inline constexpr unsigned kBackButtonBit = 8;
inline constexpr unsigned kForwardButtonBit = 16;

// One press or release of an extra button, positions in points within the web view.
struct ExtraButtonEvent {
    bool pressed = true;  // mousedown, else mouseup
    int button = kBackButton;
    unsigned buttons = 0;  // held after this event
    int detail = 1;        // click count
    bool ctrl = false, meta = false, shift = false, alt = false;
    double x = 0, y = 0;
    double screen_x = 0, screen_y = 0;
};

// The DOM button for a platform button number, when it is one of the two extra ones.
std::optional<int> extra_button_for(unsigned platform_button, unsigned back, unsigned forward);

// Dispatches the event on the element under the pointer (bubbling, cancelable, composed);
// after a release that no listener prevented, goes back (3) or forward (4).
std::string extra_button_script(const ExtraButtonEvent& event);

}  // namespace vantoro
