# The floors of the source tree. Each folder under src/ may include only its
# own headers and those of the floors beneath it; an include that runs up
# (snapshots/ including player/, a lower floor including a Qt layer) stops
# the build of the folder's library with the file, the line and the floors
# it may use.
#
# qvv_layer_includes(<target> <folder> [MAY_INCLUDE <folder>...])
#   checks every *.h and *.cpp of src/<folder> before <target> is built.

set(QVV_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QvvCheckLayerIncludes.cmake)

function(qvv_layer_includes target folder)
  cmake_parse_arguments(ARG "" "" "MAY_INCLUDE" ${ARGN})
  file(GLOB layer_files CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${folder}/*.h
    ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layer-includes-${folder}.stamp)
  string(REPLACE ";" "," allowed "${ARG_MAY_INCLUDE}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/src -DFOLDER=${folder}
            "-DMAY_INCLUDE=${allowed}" -P ${QVV_LAYER_CHECK_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${layer_files} ${QVV_LAYER_CHECK_SCRIPT}
    COMMENT "Checking that src/${folder} includes nothing above its floor"
    VERBATIM)
  # A generated source: the target's compiles wait for the check.
  target_sources(${target} PRIVATE ${stamp})
endfunction()
