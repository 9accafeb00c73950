# The Debian package, made by CPack from this build's installation:
#   cpack -G DEB      (in a build tree; scripts/package.sh does it all)
# The package's dependencies are those of the programs' shared libraries
# (dpkg-shlibdeps), plus the Qt SVG plugins, which the program loads for its
# icons without linking them.
set(SOKURO_MAINTAINER "Tarn Mill <packages@sokuro.example>" CACHE STRING
    "The Debian package's maintainer (as in install/debian/changelog)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sokuro)
set(CPACK_PACKAGE_VENDOR "Tarn Mill")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SOKURO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "find Shift_JIS, ISO-2022-JP, UTF-16LE and EUC-JP text in the files of a folder")
set(CPACK_PACKAGE_DESCRIPTION
    "Sokuro looks through the files of a folder, with or without its subfolders,
for Japanese text. For every file it shows where text in Shift_JIS (code
page 932), ISO-2022-JP (JIS), UTF-16LE and EUC-JP first occurs within the
first 20000 bytes: the byte offset, the encoding and an excerpt, in a tree
grouped by file. A hit viewer decodes the file around a finding; files open
in a text editor and folders in the file manager. The user interface is in
Japanese.

The package also holds sokuro-scan, which runs the same scan without a
display and writes the findings as text or JSON Lines, for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped as Debian strips them (dh_strip): debugging
# symbols and the compiler's notes go.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SOKURO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SOKURO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries: the SVG plugins; Qt's platform plugins (xcb,
# wayland), without which no window opens and which libqt6gui6 only
# recommends; and a Japanese font, since every menu, button and message is in
# Japanese and a system without one shows them all as empty boxes.
# fonts-japanese-gothic is provided by the smaller Japanese fonts
# (fonts-ipafont-gothic, fonts-vlgothic, fonts-takao-gothic and others).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, qt6-qpa-plugins, fonts-noto-cjk | fonts-japanese-gothic")
# xdg-open for the file manager and the default applications, Qt's own texts
# in Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
