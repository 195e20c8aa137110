# What `cmake --install build --prefix P` puts under P, and what the Debian
# package holds:
#   lib/qvv-player/      qvvplayer, qvvinspect and the `plugins` link to the
#                        engine's plugin folder (the start-up checks it beside
#                        the program's real path);
#   bin/                 links to the two programs;
#   share/               desktop entry, MIME package, AppStream metadata,
#                        hicolor icons, manual pages, copyright and changelog.
# Links and the desktop entry are made at install time, so they name the
# prefix given to `cmake --install`, not the one chosen at configure time.

set(QVV_PROGRAM_DIR lib/qvv-player)
set(QVV_DATA ${CMAKE_SOURCE_DIR}/data)

install(TARGETS qvvplayer qvvinspect RUNTIME DESTINATION ${QVV_PROGRAM_DIR})
# `cmake --install --strip` and the Debian package strip the programs as
# Debian's own packages are stripped: the plain strip above leaves the
# compiler's comment and note sections.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program qvvplayer qvvinspect)
      execute_process(COMMAND \"${CMAKE_SOURCE_DIR}/cmake/strip-as-debian.sh\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QVV_PROGRAM_DIR}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

install(FILES ${QVV_DATA}/Quorvin-qvplayer.xml DESTINATION share/mime/packages)
install(FILES ${QVV_DATA}/com.quorvin.qvvplayer.metainfo.xml DESTINATION share/metainfo)
install(FILES ${QVV_DATA}/icons/qvvplayer.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${QVV_DATA}/icons/qvvplayer-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME qvvplayer.png)
endforeach()

# Manual pages and the changelog are installed compressed, as Debian keeps
# them; gzip -n leaves no time stamp, so the package builds the same twice.
set(QVV_COMPRESSED)
foreach(source man/qvvplayer.1 man/qvvinspect.1 debian/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/share/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${QVV_DATA}/${source} > ${output}
    DEPENDS ${QVV_DATA}/${source} VERBATIM)
  list(APPEND QVV_COMPRESSED ${output})
endforeach()
add_custom_target(qvv_install_data ALL DEPENDS ${QVV_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/share/qvvplayer.1.gz ${CMAKE_BINARY_DIR}/share/qvvinspect.1.gz
  DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/share/changelog.gz ${QVV_DATA}/debian/copyright
  DESTINATION share/doc/qvv-player)

install(CODE "
  set(QVV_PROGRAM_DIR \"${QVV_PROGRAM_DIR}\")
  set(QVV_PLUGINS_DIR \"${LIBVLC_PLUGINS_DIR}\")
  set(QVV_DESKTOP_TEMPLATE \"${QVV_DATA}/Quorvin.qvplayer.1.desktop.in\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/QvvInstallLinks.cmake)
