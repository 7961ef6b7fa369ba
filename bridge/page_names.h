#pragma once
// Names a page can see: the app scheme its documents come from, the ipc scheme its
// requests go to, and the operating system the bridge reports.
namespace vantoro {

inline constexpr const char* kAppScheme = "vantoro";
inline constexpr const char* kAppSchemeRoot = "vantoro://localhost/";
inline constexpr const char* kIpcScheme = "ipc";
#if defined(__APPLE__)
inline constexpr const char* kOsName = "macos";
#else
inline constexpr const char* kOsName = "linux";
#endif

}  // namespace vantoro
