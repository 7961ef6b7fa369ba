/*
 * Sends an input to the task pool only above the limit: 65536 bytes still parse inline, 65537 do
 * not.
 */
#include "bridge/request_work.h"

namespace vantoro {

bool parse_off_main(std::size_t input_bytes) { return input_bytes > kInlineParseLimit; }

}  // namespace vantoro
