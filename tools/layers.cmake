# The core's layers, checked on every build: a lower layer that reaches into a higher one
# fails it.
# - Includes: every file of the folders below, lowest first, includes only its own folder
#   and lower ones (this catches what only a header carries: constants, types, inline
#   code). The shell's folders are ordered too; the back ends sit above all, apart.
# - Symbols: support and bridge are each linked whole into an executable with only the
#   layers below them, so a call into a higher layer is an undefined symbol.
set(VANTORO_LAYERS
  support
  bridge
  shell/window
  config|www
  shell/scheme
  shell/app
  shell/menu
  shell/webview
  shell/linux|shell/macos
  shell/backend
  shell/gtk|shell/cocoa)
set(VANTORO_LAYER_FILES "")
foreach(layer IN LISTS VANTORO_LAYERS)
  string(REPLACE "|" ";" peers "${layer}")
  foreach(folder IN LISTS peers)
    file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
         ${PROJECT_SOURCE_DIR}/${folder}/*.mm)
    list(APPEND VANTORO_LAYER_FILES ${files})
  endforeach()
endforeach()
set(VANTORO_LAYER_STAMP ${PROJECT_BINARY_DIR}/layer_includes.stamp)
add_custom_command(
  OUTPUT ${VANTORO_LAYER_STAMP}
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} "-DLAYERS=${VANTORO_LAYERS}" "-DFILES=${VANTORO_LAYER_FILES}"
          -DSTAMP=${VANTORO_LAYER_STAMP} -P ${PROJECT_SOURCE_DIR}/tools/check_layer_includes.cmake
  DEPENDS ${VANTORO_LAYER_FILES} ${PROJECT_SOURCE_DIR}/tools/check_layer_includes.cmake
  COMMENT "Checking that each layer of the core includes nothing above it"
  VERBATIM)
add_custom_target(vantoro_layer_includes ALL DEPENDS ${VANTORO_LAYER_STAMP})

foreach(layer support bridge)
  add_executable(vantoro_${layer}_alone ${PROJECT_SOURCE_DIR}/tools/layer_alone.cpp)
  target_link_libraries(vantoro_${layer}_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantoro_${layer}>")
endforeach()
