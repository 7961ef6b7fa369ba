#pragma once
// Resolved grants of the page bridge. (Skeleton: filled in by the bridge work.)
namespace vantoro {
struct PermissionTable {};
}  // namespace vantoro
