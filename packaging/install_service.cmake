# Installs the score server's service unit and its environment file, run at install
# time because both name absolute paths under the prefix given then. The package's
# prefix is /usr, whose settings belong in /etc; any other prefix keeps them in
# PREFIX/etc. Needs SKARNEL_PACKAGING_SOURCE and SKARNEL_PACKAGING_GEN (a scratch
# folder); CMAKE_INSTALL_PREFIX and DESTDIR as any install (file(INSTALL) adds
# DESTDIR itself).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(etc /etc)
else()
  set(etc ${CMAKE_INSTALL_PREFIX}/etc)
endif()
set(SKARNEL_SCORES_DEFAULTS ${etc}/default/skarnel-scores)
set(SKARNEL_SCORES_BINARY ${CMAKE_INSTALL_PREFIX}/bin/skarnel-scores)
configure_file(${SKARNEL_PACKAGING_SOURCE}/skarnel-scores.service.in
               ${SKARNEL_PACKAGING_GEN}/skarnel-scores.service @ONLY)
file(INSTALL ${SKARNEL_PACKAGING_GEN}/skarnel-scores.service
     DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
# The keyword is in it: readable by root (and its group) only. systemd reads it as
# root before the service's own user exists.
file(INSTALL ${SKARNEL_PACKAGING_SOURCE}/skarnel-scores.default
     DESTINATION "${etc}/default" RENAME skarnel-scores
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
