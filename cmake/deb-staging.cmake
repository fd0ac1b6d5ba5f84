# Run by CPack between the staging install and the making of the Debian packages: strips the
# binaries as Debian does (symbols, and the .comment and .note sections), swaps the manual for its
# gzipped form and adds the changelog to each package, all made at build time. Each component is
# staged in a folder of its own.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
foreach(file "${CPACK_TRACKSNIP_GZIPPED_MAN}" "${CPACK_TRACKSNIP_GZIPPED_CHANGELOG}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: build the project before packaging it")
  endif()
endforeach()

function(strip_binary path)
  execute_process(COMMAND "${CPACK_TRACKSNIP_STRIP}" --remove-section=.comment --remove-section=.note
      --strip-unneeded "${path}"
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/tracksnip${CPACK_PACKAGING_INSTALL_PREFIX}")
strip_binary("${root}/${CPACK_TRACKSNIP_BINDIR}/tracksnip")
file(REMOVE "${root}/${CPACK_TRACKSNIP_MANDIR}/man1/tracksnip.1")
file(COPY "${CPACK_TRACKSNIP_GZIPPED_MAN}" DESTINATION "${root}/${CPACK_TRACKSNIP_MANDIR}/man1" ${mode})
file(COPY "${CPACK_TRACKSNIP_GZIPPED_CHANGELOG}" DESTINATION "${root}/${CPACK_TRACKSNIP_DOCDIR}" ${mode})

set(python_root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/python${CPACK_PACKAGING_INSTALL_PREFIX}")
if(CPACK_TRACKSNIP_PYTHON_DIR AND EXISTS "${python_root}")
  file(GLOB modules "${python_root}/${CPACK_TRACKSNIP_PYTHON_DIR}/tracksnip*.so")
  foreach(module ${modules})
    strip_binary("${module}")
  endforeach()
  file(COPY "${CPACK_TRACKSNIP_GZIPPED_CHANGELOG}" DESTINATION "${python_root}/share/doc/python3-tracksnip" ${mode})
endif()
