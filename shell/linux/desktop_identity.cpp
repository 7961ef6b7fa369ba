/*
 * Fills the four names from the context: the identifier twice, then the package name twice.
 */
#include "shell/linux/desktop_identity.h"

namespace vantoro {

DesktopIdentity desktop_identity(const Context& context) {
    const std::string& identifier = context.config.identifier;
    return {identifier, identifier, context.package.name, context.package.name};
}

}  // namespace vantoro
