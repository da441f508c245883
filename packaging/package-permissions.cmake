# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged files before it packs them: an install creates
# its folders through the umask of whoever builds (umask 077 gives
# drwx------ usr/), so the package sets its own modes: rwxr-xr-x for folders
# and programs, rw-r--r-- for every other file.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(CHMOD_RECURSE "${root}"
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                           WORLD_EXECUTE
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB programs "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program IN LISTS programs)
  file(CHMOD "${program}"
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                   WORLD_EXECUTE)
endforeach()
