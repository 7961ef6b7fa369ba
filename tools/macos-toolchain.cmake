# Builds the macOS app on Linux: clang, ld64.lld and LLVM's Mach-O tools against a macOS SDK.
#   cmake -S . -B build-macos --toolchain tools/macos-toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
#         "-DCMAKE_OSX_ARCHITECTURES=x86_64;arm64"
# Settings, each a -D value or an environment variable of the same name:
#   VANTORO_MACOS_SDK       the SDK's root, laid out as Xcode's MacOSX.sdk (required)
#   VANTORO_MACOS_CLANG_RT  the compiler's Darwin runtime, libclang_rt.osx.a: code using
#                           @available calls into it, and Xcode's clang brings its own
#   VANTORO_MACOS_DEPS      a prefix whose include/ holds the header-only dependencies
#                           (nlohmann/json.hpp) built for the Apple target
#   VANTORO_MACOS_LLVM      LLVM's major version to use (default 16: the SDK's libc++ is 16)
# The build-time generators are built for this machine (tools/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_VERSION 20)  # Darwin 20 is macOS 11

foreach(setting VANTORO_MACOS_SDK VANTORO_MACOS_CLANG_RT VANTORO_MACOS_DEPS VANTORO_MACOS_LLVM)
  if(NOT DEFINED ${setting} AND DEFINED ENV{${setting}})
    set(${setting} "$ENV{${setting}}")
  endif()
endforeach()
if(NOT VANTORO_MACOS_SDK OR NOT EXISTS "${VANTORO_MACOS_SDK}/usr/include/c++/v1")
  message(FATAL_ERROR "VANTORO_MACOS_SDK must name a macOS SDK (its usr/include/c++/v1 not found in '${VANTORO_MACOS_SDK}')")
endif()
if(VANTORO_MACOS_CLANG_RT AND NOT EXISTS "${VANTORO_MACOS_CLANG_RT}")
  message(FATAL_ERROR "VANTORO_MACOS_CLANG_RT names no file: ${VANTORO_MACOS_CLANG_RT}")
endif()
if(NOT VANTORO_MACOS_LLVM)
  set(VANTORO_MACOS_LLVM 16)
endif()
# Kept, so that CMake re-running itself during a build needs none of the environment.
foreach(setting VANTORO_MACOS_SDK VANTORO_MACOS_CLANG_RT VANTORO_MACOS_DEPS VANTORO_MACOS_LLVM)
  set(${setting} "${${setting}}" CACHE STRING "tools/macos-toolchain.cmake setting")
endforeach()
# The tool folder below is made once, in the top build directory; checks made while
# configuring reuse it and every setting.
if(NOT VANTORO_MACOS_TOOLS)
  set(VANTORO_MACOS_TOOLS "${CMAKE_BINARY_DIR}/macos-tools")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
  VANTORO_MACOS_SDK VANTORO_MACOS_CLANG_RT VANTORO_MACOS_DEPS VANTORO_MACOS_LLVM VANTORO_MACOS_TOOLS)

function(vantoro_macos_tool variable name)
  find_program(${variable} NAMES ${name}-${VANTORO_MACOS_LLVM} ${name}
    PATHS /usr/lib/llvm-${VANTORO_MACOS_LLVM}/bin NO_CACHE REQUIRED)
  set(${variable} "${${variable}}" PARENT_SCOPE)
endfunction()
vantoro_macos_tool(_clang clang)
vantoro_macos_tool(_clangxx clang++)
vantoro_macos_tool(_lipo llvm-lipo)
vantoro_macos_tool(_libtool llvm-libtool-darwin)
vantoro_macos_tool(_otool llvm-otool)
vantoro_macos_tool(_install_name_tool llvm-install-name-tool)
vantoro_macos_tool(_ld64 ld64.lld)

set(CMAKE_C_COMPILER "${_clang}")
set(CMAKE_CXX_COMPILER "${_clangxx}")
set(CMAKE_OBJCXX_COMPILER "${_clangxx}")
set(CMAKE_OSX_SYSROOT "${VANTORO_MACOS_SDK}")
# A Darwin target; CMake adds one -arch per architecture, and with two the driver builds
# each and joins them with lipo.
list(GET CMAKE_OSX_ARCHITECTURES 0 _first_arch)
if(NOT _first_arch)
  set(_first_arch x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${_first_arch})
foreach(lang C CXX OBJCXX)
  set(CMAKE_${lang}_COMPILER_TARGET ${_first_arch}-apple-darwin)
endforeach()

# The driver looks up lipo and the linker by Apple's names; a folder of links gives it
# LLVM's, found before anything of the same name on PATH.
file(MAKE_DIRECTORY "${VANTORO_MACOS_TOOLS}")
file(CREATE_LINK "${_lipo}" "${VANTORO_MACOS_TOOLS}/lipo" SYMBOLIC)
file(CREATE_LINK "${_ld64}" "${VANTORO_MACOS_TOOLS}/ld64.lld" SYMBOLIC)
set(CMAKE_LIPO "${_lipo}")
set(CMAKE_OTOOL "${_otool}")
set(CMAKE_INSTALL_NAME_TOOL "${_install_name_tool}")

# The SDK's libc++ headers only: the build machine's own libc++ headers (libc++-dev) come
# first in clang's search otherwise, and they do not match the SDK's library.
set(_flags "-B${VANTORO_MACOS_TOOLS}")
set(CMAKE_C_FLAGS_INIT "${_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_flags} -stdlib++-isystem ${VANTORO_MACOS_SDK}/usr/include/c++/v1")
set(CMAKE_OBJCXX_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
if(VANTORO_MACOS_CLANG_RT)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " ${VANTORO_MACOS_CLANG_RT}")
endif()

# Static libraries of universal objects are made with libtool, as on a Mac (ar cannot index them).
foreach(lang C CXX OBJCXX)
  set(CMAKE_${lang}_CREATE_STATIC_LIBRARY "\"${_libtool}\" -static -o <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Headers and libraries from the SDK and the dependency prefix only; programs from this machine.
set(CMAKE_FIND_ROOT_PATH "${VANTORO_MACOS_SDK}")
if(VANTORO_MACOS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VANTORO_MACOS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
