#pragma once
// The per-process secret that every bridge request must present.
#include <cstddef>
#include <functional>
#include <string>

#include "support/result.h"

namespace vantoro {

// Fills the buffer completely (at most 256 bytes per call); 0 on success, -1 with errno set on failure.
using EntropySource = std::function<int(void*, std::size_t)>;

// The operating system's entropy source (getentropy).
EntropySource system_entropy();

// 16 random bytes as 20 Z85 characters.
Result<std::string> generate_invoke_key(const EntropySource& entropy = system_entropy());

}  // namespace vantoro
