#pragma once
// The DOM `buttons` field of a synthetic mouse event, from the platform's pressed-buttons
// mask at the moment one extra button went down or up.
#include <cstdint>

namespace vantoro {

// `platform_mask`: bit n set while platform button n is down (0 left, 1 right, 2 middle,
// 3 and 4 the extra ones). `dom_button` is 3 or 4. The changing button is counted as down
// after a press and up after a release, whatever the mask shows at that moment.
unsigned held_buttons(std::uint64_t platform_mask, int dom_button, bool pressed);

}  // namespace vantoro
