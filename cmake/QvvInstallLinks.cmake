# Runs at install time (from cmake_install.cmake) with CMAKE_INSTALL_PREFIX,
# DESTDIR and the QVV_* values set by QvvInstall.cmake.

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(programs "${CMAKE_INSTALL_PREFIX}/${QVV_PROGRAM_DIR}")

# A link within the prefix is relative, so the tree can be moved or unpacked
# elsewhere whole; one out of it names its target absolutely.
function(qvv_link target link)
  get_filename_component(link_dir "${link}" DIRECTORY)
  string(FIND "${target}/" "${CMAKE_INSTALL_PREFIX}/" at)
  if(at EQUAL 0 AND NOT CMAKE_INSTALL_PREFIX STREQUAL "/")
    file(RELATIVE_PATH text "${link_dir}" "${target}")
  else()
    set(text "${target}")
  endif()
  message(STATUS "Installing: $ENV{DESTDIR}${link} -> ${text}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${link_dir}")
  file(REMOVE "$ENV{DESTDIR}${link}")
  file(CREATE_LINK "${text}" "$ENV{DESTDIR}${link}" SYMBOLIC)
endfunction()

qvv_link("${QVV_PLUGINS_DIR}" "${programs}/plugins")
foreach(program qvvplayer qvvinspect)
  qvv_link("${programs}/${program}" "${CMAKE_INSTALL_PREFIX}/bin/${program}")
endforeach()

# The desktop entry runs the installed program. The path is one argument of
# the Exec line, quoted by the Desktop Entry rules when it holds a reserved
# character, "%" doubled, and backslashes escaped for the string value.
set(exec "${CMAKE_INSTALL_PREFIX}/bin/qvvplayer")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" QVV_EXEC "${exec}")
set(desktop "${root}/share/applications/Quorvin.qvplayer.1.desktop")
message(STATUS "Installing: ${desktop}")
configure_file("${QVV_DESKTOP_TEMPLATE}" "${desktop}" @ONLY)
