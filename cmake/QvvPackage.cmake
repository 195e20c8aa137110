# `cpack -G DEB` in the build folder makes qvv-player_<version>_amd64.deb from
# the install rules (cmake/QvvInstall.cmake), installed under /usr.
# Library dependencies are read from the programs by dpkg-shlibdeps (Debian
# package dpkg-dev); only what the programs load at run time without linking
# it is named here: the engine's plugins, Qt's X11 platform plugin, and the
# metric-compatible faces the windows are laid out for.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvv-player)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quorvin)
set(CPACK_PACKAGE_CONTACT "Quorvin <support@quorvin.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for exported packages of police camera recordings")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvin Video Player opens an exported package of in-car and body-worn\n"
  "camera recordings, lists its recording events, cameras and videos, plays\n"
  "them frame by frame, takes annotated snapshots, and shows and prints each\n"
  "event's audit log. It never writes into the package. qvvinspect lists a\n"
  "package or an audit log from a terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME qvv-player)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "vlc-plugin-base, vlc-plugin-video-output, qt6-qpa-plugins, fonts-liberation2 | fonts-liberation, opencv-data")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quorvin.com/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
