/*
 * Serialises a JSON value on one line, leaving valid non-ASCII characters unescaped.
 */
#include "support/json_literal.h"

namespace vantoro {

std::string json_literal(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vantoro
