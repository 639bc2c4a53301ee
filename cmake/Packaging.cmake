# Installation layout and the Debian package (cpack -G DEB, or scripts/make-deb.sh).
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(VAROMET_SHARE ${CMAKE_INSTALL_DATADIR}/varomet)
set(VAROMET_DOC ${CMAKE_INSTALL_DATADIR}/doc/varomet)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS varomet varomet-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The plant dashboard for browsers, when Qt HTTP Server was found.
if(TARGET varomet-server)
  install(TARGETS varomet-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The .xls reader's helper and the programs varomet-cli hands its commands to: run by the
# programs, not by users.
install(TARGETS varomet-xlsread varomet-cli-run varomet-draw RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/varomet)
# The program looks its files up in <prefix>/share/varomet when installed in <prefix>/bin.
file(GLOB _shared CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/resources/*.lng ${PROJECT_SOURCE_DIR}/resources/*.ini
  ${PROJECT_SOURCE_DIR}/resources/*.vnx ${PROJECT_SOURCE_DIR}/resources/*.jpg ${PROJECT_SOURCE_DIR}/resources/*.gif)
install(FILES ${_shared} DESTINATION ${VAROMET_SHARE})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/formulas/ DESTINATION ${VAROMET_SHARE}/formulas
        FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/selftest/ DESTINATION ${VAROMET_SHARE}/selftest
        FILES_MATCHING PATTERN "*.csv" PATTERN "*.json")
if(EXISTS ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${VAROMET_SHARE}/docs
          FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.html")
endif()

install(FILES ${_pkg}/varomet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/varomet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_pkg}/varomet.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME com.morvanetech.varomet.metainfo.xml)
install(FILES ${_pkg}/varomet-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME varomet.xml)
install(FILES ${_pkg}/varomet-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME varomet-cli)
install(FILES ${_pkg}/copyright DESTINATION ${VAROMET_DOC})

# Manual pages: varomet-cli's from its own --help; changelog, gzipped without time stamps.
set(_gen ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${_gen}/varomet-cli.1.gz ${_gen}/varomet.1.gz ${_gen}/varomet-server.1.gz
                          ${_gen}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}
  COMMAND sh ${_pkg}/help-to-man.sh $<TARGET_FILE:varomet-cli> ${PROJECT_VERSION} ${_gen}/varomet-cli.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${_pkg}/varomet.1 ${_pkg}/varomet-server.1 ${_pkg}/changelog ${_gen}
  COMMAND gzip -9nf ${_gen}/varomet.1 ${_gen}/varomet-server.1 ${_gen}/changelog
  DEPENDS varomet-cli ${_pkg}/help-to-man.sh ${_pkg}/varomet.1 ${_pkg}/varomet-server.1 ${_pkg}/changelog
  VERBATIM)
add_custom_target(varomet_manpages ALL DEPENDS ${_gen}/varomet-cli.1.gz ${_gen}/varomet.1.gz
                                               ${_gen}/varomet-server.1.gz ${_gen}/changelog.gz)
install(FILES ${_gen}/varomet-cli.1.gz ${_gen}/varomet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET varomet-server)
  install(FILES ${_gen}/varomet-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${_gen}/changelog.gz DESTINATION ${VAROMET_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varomet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Morvane Tech <support@morvanetech.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "statistical process control and measurement-system analysis")
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Workbooks of measured data with control charts, capability, gauge R&R and\nlinearity studies, serial collection, imports, and reports to Excel and PDF.\nIncludes the varomet-cli command-line tool and varomet-server, the plant\ndashboard for web browsers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found by the library scan: platform and image plug-ins, database
# drivers, fonts for the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, libqt6sql6-sqlite, libmosquitto1, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, libqt6sql6-odbc, qt6-translations-l10n, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
