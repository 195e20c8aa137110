# Run by qvv_layer_includes (QvvLayers.cmake) with SOURCE_DIR (src/), FOLDER
# and MAY_INCLUDE (the folders beneath FOLDER, comma-separated). Fails with
# every include of another folder of src/ that is not beneath FOLDER, and
# every include that climbs out of the folder by "..".

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${MAY_INCLUDE}")
list(APPEND allowed ${FOLDER})
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
file(GLOB files ${SOURCE_DIR}/${FOLDER}/*.h ${SOURCE_DIR}/${FOLDER}/*.cpp)
list(SORT files)

set(refused "")
foreach(file IN LISTS files)
  # One list element a line; the characters that mean something to a CMake
  # list are taken out first (no include needs them).
  file(READ ${file} content)
  string(REGEX REPLACE "[][;\\]" "_" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    set(why "")
    if(header MATCHES "(^|/)\\.\\.(/|$)")
      set(why "climbs out of src/${FOLDER} by \"..\"")
    elseif(header MATCHES "^([^/]+)/")
      set(top "${CMAKE_MATCH_1}")
      if(top IN_LIST folders AND NOT top IN_LIST allowed)
        set(why "${top}/ is not beneath ${FOLDER}/")
      endif()
    endif()
    if(why)
      file(RELATIVE_PATH shown ${SOURCE_DIR}/.. ${file})
      string(APPEND refused "  ${shown}:${number}: includes ${header}: ${why}\n")
    endif()
  endforeach()
endforeach()

if(refused)
  string(REPLACE "," " " shown_allowed "${MAY_INCLUDE}")
  if(NOT shown_allowed)
    set(shown_allowed "(none)")
  endif()
  message(FATAL_ERROR "src/${FOLDER} includes from above its floor:\n${refused}"
                      "src/${FOLDER} may include only its own headers and those of: ${shown_allowed}")
endif()
