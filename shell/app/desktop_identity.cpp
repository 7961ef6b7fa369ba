/*
 * Copies the configured identifier unchanged into all three names, even when empty.
 */
#include "shell/app/desktop_identity.h"

namespace vantoro {

DesktopIdentity desktop_identity(const Config& config) {
    return {config.identifier, config.identifier, config.identifier};
}

}  // namespace vantoro
