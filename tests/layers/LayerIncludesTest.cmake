# The layer check (cmake/QvvCheckLayerIncludes.cmake) on a small tree made
# here: each case is one source line in src/snapshots, whether the check
# lets it through, and what its refusal must name. Run with -DCHECK=<script>
# -DWORK=<scratch folder>.

cmake_minimum_required(VERSION 3.25)

set(root ${WORK}/layer-includes)
file(REMOVE_RECURSE ${root})
foreach(folder common gui snapshots player)
  file(MAKE_DIRECTORY ${root}/src/${folder})
endforeach()

# case name | line 3 of the file | 0 passes, 1 refused | text the refusal names
set(cases
  "own folder|#include \"snapshots/CImageEx.h\"|0|"
  "floor beneath|#include \"gui/Pictures.h\"|0|"
  "system header named like no folder|#include <vlc/vlc.h>|0|"
  "system header without a folder|#include <QWidget>|0|"
  "folder above|#include \"player/CQVVPlayerView.h\"|1|X.cpp:3: includes player/CQVVPlayerView.h: player/ is not beneath snapshots/"
  "folder above, spaced and angled|  #  include <player/CMainFrame.h>|1|X.cpp:3: includes player/CMainFrame.h"
  "climbing out by ..|#include \"../player/CMainFrame.h\"|1|climbs out of src/snapshots"
  "climbing out inside the path|#include \"gui/../player/CMainFrame.h\"|1|climbs out of src/snapshots"
  "not an include|// #include \"player/CMainFrame.h\"|0|")

set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 line)
  list(GET fields 2 refused)
  list(LENGTH fields count)
  set(named "")
  if(count GREATER 3)
    list(GET fields 3 named)
  endif()
  # Lines before the include carry the characters CMake lists trip over.
  file(WRITE ${root}/src/snapshots/X.cpp "int a[2]; // [\n\n${line}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root}/src -DFOLDER=snapshots -DMAY_INCLUDE=common,gui
            -P ${CHECK}
    RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  if(result EQUAL 0)
    set(got 0)
  else()
    set(got 1)
  endif()
  if(NOT got EQUAL refused)
    string(APPEND failures "${name}: refused is ${got}, expected ${refused}\n${output}\n")
  elseif(named)
    string(FIND "${output}" "${named}" at)
    if(at EQUAL -1)
      string(APPEND failures "${name}: the refusal does not name \"${named}\":\n${output}\n")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${root})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
