#pragma once
// Moving a file-system entry to a new name without ever replacing what is already there.
#include <string>

#include "support/result.h"

namespace vantoro {

// Moves `from` to `to` unless something is at `to`: false then, and nothing changed.
Result<bool> rename_without_replacing(const std::string& from, const std::string& to);

}  // namespace vantoro
