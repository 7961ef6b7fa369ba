#pragma once
// Conversions between Foundation strings and the core's UTF-8 strings.
#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

#include "support/utf8.h"

namespace vantoro::cocoa {

// Invalid UTF-8 becomes U+FFFD rather than a nil string.
inline NSString* ns_string(std::string_view text) {
    const std::string valid = utf8_lossy(text);
    NSString* s = [[NSString alloc] initWithBytes:valid.data() length:valid.size() encoding:NSUTF8StringEncoding];
    return s ? s : @"";
}

inline std::string std_string(NSString* text) {
    if (!text) return {};
    NSData* data = [text dataUsingEncoding:NSUTF8StringEncoding];
    if (!data) return {};
    return std::string(static_cast<const char*>(data.bytes), data.length);
}

}  // namespace vantoro::cocoa
