# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged files before it packs them.
#
# Debian's own documents: the machine-readable copyright file and the
# changelog in Debian's form go into the .deb alone. (The licence text,
# which the copyright file points at in Debian's common-licenses, is not
# installed: preset package sets KARVOLT_INSTALL_LICENSE off.)
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(prefix "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(IS_ABSOLUTE "${CPACK_KARVOLT_DOCDIR}")
  set(docdir "${root}${CPACK_KARVOLT_DOCDIR}")
else()
  set(docdir "${prefix}/${CPACK_KARVOLT_DOCDIR}")
endif()
file(COPY ${CPACK_KARVOLT_DEBIAN_DOCS} DESTINATION "${docdir}")
# Where the release's AppStream warns of the missing homepage (packaging/CMakeLists.txt).
if(CPACK_KARVOLT_LINTIAN_OVERRIDES)
  file(MAKE_DIRECTORY "${prefix}/share/lintian/overrides")
  file(COPY_FILE "${CPACK_KARVOLT_LINTIAN_OVERRIDES}" "${prefix}/share/lintian/overrides/karvolt")
endif()

# An install creates its folders through the umask of whoever builds (umask
# 077 gives drwx------ usr/), so the package sets its own modes: rwxr-xr-x
# for folders and programs, rw-r--r-- for every other file.
file(CHMOD_RECURSE "${root}"
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                           WORLD_EXECUTE
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB programs "${prefix}/bin/*")
foreach(program IN LISTS programs)
  file(CHMOD "${program}"
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                   WORLD_EXECUTE)
endforeach()
