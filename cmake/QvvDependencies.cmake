# Every dependency comes from a Debian package; a missing one stops the
# configure step with the name of the package that provides it.

function(qvv_require found what package)
  if(NOT ${found})
    message(FATAL_ERROR "${what} was not found. Install the Debian package '${package}' (apt-get install ${package}), or run ./setup.sh.")
  endif()
endfunction()

find_package(Threads REQUIRED)
find_package(PkgConfig QUIET)
qvv_require(PKG_CONFIG_FOUND "pkg-config" "pkgconf")

find_package(pugixml QUIET)
qvv_require(pugixml_FOUND "pugixml" "libpugixml-dev")

find_package(OpenSSL 3 QUIET COMPONENTS Crypto)
qvv_require(OPENSSL_FOUND "OpenSSL's libcrypto (SHA-256)" "libssl-dev")

find_package(Boost 1.74 QUIET COMPONENTS date_time)
qvv_require(Boost_FOUND "Boost.DateTime" "libboost-date-time-dev")

pkg_check_modules(LIBVLC QUIET IMPORTED_TARGET libvlc)
qvv_require(LIBVLC_FOUND "libVLC 3" "libvlc-dev")
pkg_get_variable(LIBVLC_PLUGINS_DIR vlc-plugin pluginsdir)
if(NOT LIBVLC_PLUGINS_DIR)
  set(LIBVLC_PLUGINS_DIR "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/vlc/plugins")
endif()
if(NOT EXISTS "${LIBVLC_PLUGINS_DIR}/codec")
  message(FATAL_ERROR "The libVLC plugin folder ${LIBVLC_PLUGINS_DIR} is missing its codecs. Install the Debian packages 'vlc-plugin-base' and 'vlc-plugin-video-output'.")
endif()

# The frame index and the paused picture: FFmpeg's demuxing, decoding and
# scaling libraries.
pkg_check_modules(LIBAVFORMAT QUIET IMPORTED_TARGET libavformat)
qvv_require(LIBAVFORMAT_FOUND "libavformat" "libavformat-dev")
pkg_check_modules(LIBAVCODEC QUIET IMPORTED_TARGET libavcodec)
qvv_require(LIBAVCODEC_FOUND "libavcodec" "libavcodec-dev")
pkg_check_modules(LIBAVUTIL QUIET IMPORTED_TARGET libavutil)
qvv_require(LIBAVUTIL_FOUND "libavutil" "libavutil-dev")
pkg_check_modules(LIBSWSCALE QUIET IMPORTED_TARGET libswscale)
qvv_require(LIBSWSCALE_FOUND "libswscale" "libswscale-dev")
# A clip's sound, re-encoded in the encoder's sample format.
pkg_check_modules(LIBSWRESAMPLE QUIET IMPORTED_TARGET libswresample)
qvv_require(LIBSWRESAMPLE_FOUND "libswresample" "libswresample-dev")

# Redaction's tracking and face and plate suggestions: OpenCV's tracking,
# object detection and image processing modules, its cascades (read at run
# time from the Debian package's folder), and dlib's face detector, whose
# model is built into its headers. Nothing is fetched at build or run time.
find_path(QVV_OPENCV_INCLUDE_DIR opencv2/tracking.hpp PATH_SUFFIXES opencv4)
qvv_require(QVV_OPENCV_INCLUDE_DIR "OpenCV's tracking module (opencv2/tracking.hpp)" "libopencv-contrib-dev")
set(QVV_OPENCV_LIBRARIES)
foreach(module tracking video objdetect imgproc core)
  find_library(QVV_OPENCV_${module} opencv_${module})
  if(module STREQUAL "tracking")
    qvv_require(QVV_OPENCV_${module} "OpenCV's ${module} library" "libopencv-contrib-dev")
  else()
    qvv_require(QVV_OPENCV_${module} "OpenCV's ${module} library" "libopencv-${module}-dev")
  endif()
  list(APPEND QVV_OPENCV_LIBRARIES ${QVV_OPENCV_${module}})
endforeach()
set(QVV_CASCADE_DIR /usr/share/opencv4/haarcascades)
foreach(cascade haarcascade_russian_plate_number.xml)
  if(NOT EXISTS ${QVV_CASCADE_DIR}/${cascade})
    set(QVV_CASCADE_FOUND FALSE)
    qvv_require(QVV_CASCADE_FOUND "OpenCV's cascade ${QVV_CASCADE_DIR}/${cascade}" "opencv-data")
  endif()
endforeach()
find_package(dlib QUIET)
qvv_require(dlib_FOUND "dlib" "libdlib-dev")

find_package(X11 QUIET)
qvv_require(X11_FOUND "Xlib" "libx11-dev")
# The start-up tests connect to the display without Xlib.
qvv_require(X11_xcb_FOUND "libxcb" "libxcb1-dev")
# The playing pictures the player draws itself are scaled by the X server.
pkg_check_modules(XCB_RENDER QUIET IMPORTED_TARGET xcb-render)
qvv_require(XCB_RENDER_FOUND "the X rendering extension's libxcb-render" "libxcb-render0-dev")
pkg_check_modules(XCB_SHM QUIET IMPORTED_TARGET xcb-shm)
qvv_require(XCB_SHM_FOUND "the X shared memory extension's libxcb-shm" "libxcb-shm0-dev")

if(NOT QVV_NO_WIDGETS)
  find_package(Qt6 QUIET COMPONENTS Core Gui Widgets PrintSupport Network Test)
  qvv_require(Qt6_FOUND "Qt 6 Widgets" "qt6-base-dev")

  find_package(PNG QUIET)
  qvv_require(PNG_FOUND "libpng" "libpng-dev")
  find_package(JPEG QUIET)
  qvv_require(JPEG_FOUND "libjpeg" "libjpeg-dev")
  find_package(TIFF QUIET)
  qvv_require(TIFF_FOUND "libtiff" "libtiff-dev")
  find_package(ZLIB QUIET)
  qvv_require(ZLIB_FOUND "zlib" "zlib1g-dev")
endif()

if(QVV_BUILD_TESTS)
  find_package(GTest QUIET)
  qvv_require(GTest_FOUND "GoogleTest" "libgtest-dev")
endif()
if(QVV_BUILD_BENCHMARKS)
  find_package(benchmark QUIET)
  qvv_require(benchmark_FOUND "Google Benchmark" "libbenchmark-dev")
endif()
