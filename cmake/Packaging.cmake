# `cmake --install` puts the two programs and their documentation in place; `cpack` wraps the same
# files into a Debian package (scripts/package.sh). Tests and benchmarks are never installed.
include(GNUInstallDirs)

set(QUORVIX_PACKAGE_NAME quorvix-updater)

install(TARGETS QuorvixUpdater QuorvixUpdaterChecker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian keeps a package's documents under its package name.
set(QUORVIX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUORVIX_PACKAGE_NAME})
install(FILES README.md DESTINATION ${QUORVIX_DOC_DIR})
install(FILES docs/updater.png docs/checker.png DESTINATION ${QUORVIX_DOC_DIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUORVIX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvix developers <developers@quorvix.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "updates an installed application's files from a web server")
# One paragraph per program; lines stay short for `apt show`.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "QuorvixUpdater reads a published manifest and file list, downloads every"
  "file whose CRC-32 differs, installs each by an atomic rename and starts the"
  "application again. It is copied into the application's directory and keeps"
  "its cache beside itself."
  ""
  "QuorvixUpdaterChecker writes the file lists a publisher uploads, in a dialog"
  "or on the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quorvix-updater_1.1.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the packages of the linked libraries (Qt's X11 platform plugin comes
# with libqt6gui6).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# HTTPS against public servers needs the system's certificate authorities.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")

include(CPack)
