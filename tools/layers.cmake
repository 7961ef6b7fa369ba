# The core's layers, checked on every build: a lower layer that reaches into a higher one
# fails it.
# - Includes: nothing in support/ includes bridge/ or shell/, nothing in bridge/ includes
#   shell/ (this catches what only a header carries: constants, types, inline code).
# - Symbols: support and bridge are each linked whole into an executable with only the
#   layers below them, so a call into a higher layer is an undefined symbol.
file(GLOB VANTORO_SUPPORT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/support/*.h ${PROJECT_SOURCE_DIR}/support/*.cpp)
file(GLOB VANTORO_BRIDGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bridge/*.h ${PROJECT_SOURCE_DIR}/bridge/*.cpp)
set(VANTORO_LAYER_STAMP ${PROJECT_BINARY_DIR}/layer_includes.stamp)
add_custom_command(
  OUTPUT ${VANTORO_LAYER_STAMP}
  COMMAND ${CMAKE_COMMAND} "-DSUPPORT=${VANTORO_SUPPORT_FILES}" "-DBRIDGE=${VANTORO_BRIDGE_FILES}"
          -DSTAMP=${VANTORO_LAYER_STAMP} -P ${PROJECT_SOURCE_DIR}/tools/check_layer_includes.cmake
  DEPENDS ${VANTORO_SUPPORT_FILES} ${VANTORO_BRIDGE_FILES} ${PROJECT_SOURCE_DIR}/tools/check_layer_includes.cmake
  COMMENT "Checking that support and bridge include nothing above them"
  VERBATIM)
add_custom_target(vantoro_layer_includes ALL DEPENDS ${VANTORO_LAYER_STAMP})

foreach(layer support bridge)
  add_executable(vantoro_${layer}_alone ${PROJECT_SOURCE_DIR}/tools/layer_alone.cpp)
  target_link_libraries(vantoro_${layer}_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantoro_${layer}>")
endforeach()
