# Run by cpack after staging the package's files: refuses a package without a maintainer,
# then writes the Debian changelog with the maintainer's name in its trailer line.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  message(FATAL_ERROR "the Debian package needs a maintainer: configure with "
                      "-DVANTORO_PACKAGE_MAINTAINER=\"Name <address>\" (the packager's own)")
endif()
set(VANTORO_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
set(_doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_VANTORO_DOC_DIR})
configure_file(${CPACK_VANTORO_CHANGELOG} ${_doc}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${_doc}/changelog RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "gzip of ${_doc}/changelog failed: ${_status}")
endif()
