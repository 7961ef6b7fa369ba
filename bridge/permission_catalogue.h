#pragma once
// Every permission a grant could name, per command group. (Skeleton: filled in by the bridge work.)
namespace vantoro {
struct PermissionCatalogue {};
}  // namespace vantoro
