# The Debian package built by CPack (`make package`, or `cpack -G DEB` in the build).
# Its dependencies are the runtime libraries the programs link, named as Debian names
# them; nothing of the build (compilers, headers, generators) is among them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of fourteen glitching microgames")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "An endless run of fourteen very short microgames, each introduced by a striped\nwipe and a one- or two-word instruction and played under a countdown, with glitches\ncorrupting the picture. Local score tables, and a score server for online ones.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY skarnel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Skarnel project")
# The shared libraries the programs need, found by dpkg-shlibdeps (libc, libstdc++,
# libglfw3, libopenal1, OpenGL, ...); Mesa's drivers make OpenGL work without a GPU.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
# The service's settings are the operator's: an upgrade keeps an edited file. No
# maintainer script is shipped, so installing never enables or starts the service.
if(TARGET skarnel-scores)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/control/conffiles "/etc/default/skarnel-scores\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/control/conffiles)
endif()
include(CPack)
