# Copies the shell's compressed offline page out of the generated asset table into a C
# header for the reference program, so that both decompress the very same bytes.
#   cmake -DIN=embedded_assets.cpp -DOUT=reference_blob.h -P extract_blob.cmake
file(READ "${IN}" text)
string(REGEX MATCH "kAsset0\\[\\] = {([^}]*)}" _ "${text}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "no asset in ${IN}")
endif()
file(WRITE "${OUT}.tmp" "// Generated from the shell's asset table; do not edit.\nstatic const unsigned char kBlob[] = {${CMAKE_MATCH_1}};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
