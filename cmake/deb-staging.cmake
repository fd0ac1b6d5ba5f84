# Run by CPack between the staging install and the making of the Debian package: strips the
# program as Debian does (symbols, and the .comment and .note sections), swaps the manual for its
# gzipped form and adds the changelog, both made at build time.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file "${CPACK_TRACKSNIP_GZIPPED_MAN}" "${CPACK_TRACKSNIP_GZIPPED_CHANGELOG}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: build the project before packaging it")
  endif()
endforeach()

execute_process(COMMAND "${CPACK_TRACKSNIP_STRIP}" --remove-section=.comment --remove-section=.note
    --strip-unneeded "${root}/${CPACK_TRACKSNIP_BINDIR}/tracksnip"
  COMMAND_ERROR_IS_FATAL ANY)

set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE "${root}/${CPACK_TRACKSNIP_MANDIR}/man1/tracksnip.1")
file(COPY "${CPACK_TRACKSNIP_GZIPPED_MAN}" DESTINATION "${root}/${CPACK_TRACKSNIP_MANDIR}/man1" ${mode})
file(COPY "${CPACK_TRACKSNIP_GZIPPED_CHANGELOG}" DESTINATION "${root}/${CPACK_TRACKSNIP_DOCDIR}" ${mode})
