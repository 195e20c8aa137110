# The programs are built as Debian builds its own packages: with the
# hardening flags that dpkg-buildflags gives (stack protector, fortified
# library calls, format checks, read-only relocations bound at start).
# Position-independent executables are Debian's compiler default. The one
# flag left out is the file-prefix map: it makes debugging a local build
# look for its sources in the wrong folder, and the package carries no
# debug symbols. The sanitizer and fuzzing builds keep their own flags.

if(QVV_SANITIZE OR QVV_TSAN OR QVV_FUZZ)
  return()
endif()

find_program(QVV_DPKG_BUILDFLAGS dpkg-buildflags)
qvv_require(QVV_DPKG_BUILDFLAGS "dpkg-buildflags" "dpkg-dev")

function(qvv_debian_flags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${QVV_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # Optimisation and debug information are the build type's to choose.
  list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?|ffile-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

qvv_debian_flags(CPPFLAGS QVV_DEB_CPPFLAGS)
qvv_debian_flags(CXXFLAGS QVV_DEB_CXXFLAGS)
qvv_debian_flags(CFLAGS QVV_DEB_CFLAGS)
qvv_debian_flags(LDFLAGS QVV_DEB_LDFLAGS)

# Fortified calls need optimisation; a Debug build would only warn.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(FILTER QVV_DEB_CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()
add_compile_options(${QVV_DEB_CPPFLAGS})
foreach(flag IN LISTS QVV_DEB_CXXFLAGS)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
endforeach()
foreach(flag IN LISTS QVV_DEB_CFLAGS)
  add_compile_options("$<$<COMPILE_LANGUAGE:C>:${flag}>")
endforeach()
add_link_options(${QVV_DEB_LDFLAGS})
