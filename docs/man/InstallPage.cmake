# Run by `cmake --install` (through install(CODE) in CMakeLists.txt) for each
# manual page: makes the page from its configured scdoc source again, naming
# the manual under the prefix being installed into, and installs it
# compressed into <prefix>/<mandir>/man1, under DESTDIR when set, recorded in
# install_manifest.txt like every other installed file.
# Set by the caller: SOKURO_PAGE_SOURCE, SOKURO_PAGE_NAME,
# SOKURO_BUILT_MANUAL_PATH (the path the configured source names),
# SOKURO_DATADIR, SOKURO_MANDIR, SOKURO_SCDOC, SOKURO_GZIP,
# SOKURO_SOURCE_DATE_EPOCH.
foreach(dir SOKURO_DATADIR SOKURO_MANDIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(manual_path "${SOKURO_DATADIR}/sokuro/Sokuro.htm")
set(destination "$ENV{DESTDIR}${SOKURO_MANDIR}/man1")
set(installed "${destination}/${SOKURO_PAGE_NAME}.gz")

file(READ "${SOKURO_PAGE_SOURCE}" page_text)
string(REPLACE "${SOKURO_BUILT_MANUAL_PATH}" "${manual_path}" page_text "${page_text}")
file(MAKE_DIRECTORY "${destination}")
message(STATUS "Installing: ${installed}")
# scdoc reads the page on its standard input, which execute_process takes
# from a file: the text is kept beside the installed page while scdoc runs.
set(scratch "${installed}.scd")
file(WRITE "${scratch}" "${page_text}")
set(ENV{SOURCE_DATE_EPOCH} "${SOKURO_SOURCE_DATE_EPOCH}")
execute_process(
  COMMAND "${SOKURO_SCDOC}"
  COMMAND "${SOKURO_GZIP}" -9n
  INPUT_FILE "${scratch}"
  OUTPUT_FILE "${installed}"
  RESULTS_VARIABLE statuses)
file(REMOVE "${scratch}")
if(NOT statuses MATCHES "^0;0$")
  file(REMOVE "${installed}")
  message(FATAL_ERROR "Making ${installed} failed (scdoc, gzip: ${statuses})")
endif()
file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
