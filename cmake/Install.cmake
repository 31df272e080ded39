# What `cmake --install` puts on a Linux system, and the Debian package `cpack -G DEB` makes of it.
# The program finds its language files in ../share/quillmarsh beside its folder and keeps its settings in
# ~/.config/quillmarsh when it runs from a system folder.
include(GNUInstallDirs)
# Installing (and packaging) takes what is built and never builds: a package made from the test build does
# not rebuild half the tree behind the tests' back.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS quillmarsh quillmarsh-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Languages/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmarsh/Languages)
install(FILES ${CMAKE_SOURCE_DIR}/resources/quillmarsh.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/quillmarsh-firebird.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/quillmarsh.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VENDOR "Quillmarsh")
set(CPACK_PACKAGE_CONTACT "Quillmarsh maintainers <maintainers@quillmarsh.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administration tool for Firebird databases")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# The linked libraries (Qt 6, QScintilla, libxlsxwriter, OpenSSL) are found by dpkg-shlibdeps; the
# Firebird client is loaded at run time, so it is named here, with the tools the file associations use.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info")
include(CPack)
