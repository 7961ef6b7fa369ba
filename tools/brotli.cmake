# Brotli as two targets: vantoro_brotlidec for the executable, vantoro_brotlienc for the
# build-time generators, the tests and the fuzz targets. Included by the project and by
# tools/ when that is built on its own for the build machine.
if(APPLE)
  # A package manager's Brotli is a dylib outside the bundle, often of another
  # architecture, and library validation refuses it under the hardened runtime: the
  # pinned release is built here as static libraries, so the executable links only the
  # system. The encoder is built too, for the tests and, on a Mac, for tools/embed_assets.
  # FETCHCONTENT_SOURCE_DIR_BROTLI may name a checkout of the same tag for a build offline.
  include(FetchContent)
  block(SCOPE_FOR VARIABLES)
    set(BUILD_SHARED_LIBS OFF)
    set(BROTLI_DISABLE_TESTS ON)
    set(BROTLI_BUNDLED_MODE ON)
    set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)  # the options above win over Brotli's defaults
    set(CMAKE_POLICY_VERSION_MINIMUM 3.5)  # CMake 4 refuses older minimums unless told
    set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)  # a later compiler's new warning in its code is not ours
    FetchContent_Declare(brotli
      URL https://github.com/google/brotli/archive/refs/tags/v1.1.0.tar.gz
      URL_HASH SHA256=e720a6ca29428b803f4ad165371771f5398faba397edf6778837a18599ea13ff
      DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
    FetchContent_MakeAvailable(brotli)
  endblock()
  if(TARGET brotli)
    set_target_properties(brotli PROPERTIES EXCLUDE_FROM_ALL TRUE)  # its command-line tool
  endif()
  foreach(_part dec enc)
    add_library(vantoro_brotli${_part} INTERFACE)
    # Older releases name their static libraries with a -static suffix.
    if(TARGET brotli${_part}-static)
      target_link_libraries(vantoro_brotli${_part} INTERFACE brotli${_part}-static)
    else()
      target_link_libraries(vantoro_brotli${_part} INTERFACE brotli${_part})
    endif()
  endforeach()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
  add_library(vantoro_brotlidec INTERFACE)
  target_link_libraries(vantoro_brotlidec INTERFACE PkgConfig::BROTLIDEC)
  add_library(vantoro_brotlienc INTERFACE)
  target_link_libraries(vantoro_brotlienc INTERFACE PkgConfig::BROTLIENC)
endif()

