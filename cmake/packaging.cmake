# Installed files beyond the program and its manual, and the Debian packages made from them by
# `cpack -G DEB`: tracksnip (the program, its manual, completions and documents) and, in a build
# with the Python module, python3-tracksnip (the module, depending on the Python it was built
# for). Each package holds a changelog in Debian's format (as changelog.gz: tracksnip is packaged
# by its own developers, a native package), and tracksnip the manual gzipped: both are made at
# build time with gzip -9n, so that their bytes depend neither on the time nor on the folder, and
# cmake/deb-staging.cmake puts them into the packages' trees, where it also strips the binaries.
include(GNUInstallDirs)

find_program(TRACKSNIP_GZIP gzip REQUIRED)
set(pkg_dir ${PROJECT_BINARY_DIR}/pkg)

set(TRACKSNIP_CONTACT "tracksnip developers <tracksnip@example.org>")
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT ${pkg_dir}/in/changelog CONTENT [[
tracksnip (@PROJECT_VERSION@) unstable; urgency=medium

  * tracksnip @PROJECT_VERSION@ for Debian.

 -- @TRACKSNIP_CONTACT@  @changelog_date@
]] @ONLY)

# Copies SRC to pkg/NAME and gzips it there, into pkg/NAME.gz: no shell redirection needed.
function(tracksnip_gzip src name)
  add_custom_command(OUTPUT ${pkg_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${pkg_dir}/${name}
    COMMAND ${TRACKSNIP_GZIP} -9nf ${pkg_dir}/${name}
    DEPENDS ${src}
    VERBATIM)
endfunction()
tracksnip_gzip(${PROJECT_SOURCE_DIR}/man/tracksnip.1 tracksnip.1)
tracksnip_gzip(${pkg_dir}/in/changelog changelog)
add_custom_target(tracksnip_gzipped ALL DEPENDS ${pkg_dir}/tracksnip.1.gz ${pkg_dir}/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/completion/tracksnip.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tracksnip COMPONENT tracksnip)
install(FILES ${PROJECT_SOURCE_DIR}/completion/_tracksnip
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT tracksnip)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tracksnip)
if(TRACKSNIP_PYTHON)
  install(FILES ${PROJECT_SOURCE_DIR}/python/README.md ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-tracksnip COMPONENT python)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tracksnip)
set(CPACK_PACKAGE_NAME tracksnip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tracksnip developers")
set(CPACK_PACKAGE_CONTACT "${TRACKSNIP_CONTACT}")
# Each package's description, its first line the synopsis (CPack would put a package summary,
# when one is set, before every package's own description).
set(CPACK_DEBIAN_TRACKSNIP_DESCRIPTION [[cut tracks, channels and time ranges out of MIDI files
tracksnip reads one Standard MIDI File and writes a new one holding a
chosen part of it: selected tracks, selected channels, and a time interval
given in ticks, seconds, beats, bars or between markers. Set-up events from
before the interval (tempo, program changes, system exclusive) are carried
to its start, and notes still sounding at its end are switched off. It also
lists what a file holds and splits a song into pieces.

It works as a filter in shell pipelines, reading standard input and writing
standard output, and replaces an existing output only after a complete run.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-staging.cmake)
set(CPACK_TRACKSNIP_GZIPPED_MAN ${pkg_dir}/tracksnip.1.gz)
set(CPACK_TRACKSNIP_GZIPPED_CHANGELOG ${pkg_dir}/changelog.gz)
set(CPACK_TRACKSNIP_STRIP ${CMAKE_STRIP})
set(CPACK_TRACKSNIP_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_TRACKSNIP_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_TRACKSNIP_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TRACKSNIP_PACKAGE_NAME tracksnip)
if(TRACKSNIP_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tracksnip)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The module is built for one minor version of Python: from it up to the next.
  math(EXPR next_minor "${TRACKSNIP_PYTHON_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${TRACKSNIP_PYTHON_MAJOR}.${TRACKSNIP_PYTHON_MINOR}), python3 (<< ${TRACKSNIP_PYTHON_MAJOR}.${next_minor})")
  set(CPACK_TRACKSNIP_PYTHON_DIR ${TRACKSNIP_PYTHON_INSTALL_DIR})
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION [[Python 3 module to cut tracks, channels and time ranges out of MIDI files
The tracksnip module runs tracksnip's cuts, listings and splits of Standard
MIDI Files from Python 3: from files or bytes in memory, into files or
bytes, with the errors and warnings as Python exceptions and warnings.]])
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "__pycache__" "/fuzz/out/")
include(CPack)
