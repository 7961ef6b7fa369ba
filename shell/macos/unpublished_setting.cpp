#include "shell/macos/unpublished_setting.h"

#include "support/ascii.h"

namespace vantoro {

std::string setter_for_key(std::string_view key) {
    std::string setter = "set";
    setter += key;
    if (setter.size() > 3) setter[3] = ascii_upper(setter[3]);
    setter += ':';
    return setter;
}

std::string skipped_setting_report(std::string_view key) {
    std::string line = "Vantoro: this WebKit has no setting ";
    line += key;
    line += "; it keeps its default";
    return line;
}

}  // namespace vantoro
