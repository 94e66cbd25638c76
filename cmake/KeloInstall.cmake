# Install rules and the Debian package (scripts/make-deb): programs, plug-in, menu entry, icons, AppStream data,
# man pages, bash completion and the service's unit.
set(dist ${CMAKE_SOURCE_DIR}/dist)
set(gen ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${gen})

install(TARGETS kelo-client update MsgDlg
        RUNTIME DESTINATION ${KELO_INSTALL_CLIENTDIR_REL}
        LIBRARY DESTINATION ${KELO_INSTALL_CLIENTDIR_REL})
install(TARGETS kelo-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kelo)
    install(TARGETS kelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# bin/kelo-client: a relative link, so the client still finds its folder (it reads its own path through it).
file(RELATIVE_PATH client_link_target ${CMAKE_INSTALL_FULL_BINDIR} ${KELO_INSTALL_CLIENTDIR}/kelo-client)
file(CREATE_LINK ${client_link_target} ${gen}/kelo-client SYMBOLIC)
install(FILES ${gen}/kelo-client DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${dist}/${KELO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${dist}/${KELO_APP_ID}.metainfo.xml ${gen}/${KELO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${gen}/${KELO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/icons/${KELO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES ${dist}/icons/${size}x${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KELO_APP_ID}.png)
endforeach()
install(FILES ${dist}/completions/kelo-client ${dist}/completions/kelo-service ${dist}/completions/kelo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Man pages, compressed the way Debian wants them (no name or time stamp in the gzip header).
set(man_pages)
foreach(page kelo-client kelo-service kelo)
    configure_file(${dist}/man/${page}.1.in ${gen}/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${gen}/${page}.1.gz
                       COMMAND gzip -9nf -k ${gen}/${page}.1
                       DEPENDS ${gen}/${page}.1 ${dist}/man/${page}.1.in)
    list(APPEND man_pages ${gen}/${page}.1.gz)
endforeach()
add_custom_target(kelo_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The service's unit: in /lib/systemd/system for a /usr install, as Debian keeps units.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(KELO_SYSTEMD_UNITDIR "/lib/systemd/system" CACHE PATH "Where the systemd unit goes")
else()
    set(KELO_SYSTEMD_UNITDIR "${CMAKE_INSTALL_LIBDIR}/systemd/system" CACHE PATH "Where the systemd unit goes")
endif()
set(KELO_SYSCONFDIR ${CMAKE_INSTALL_FULL_SYSCONFDIR})
set(KELO_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
configure_file(${dist}/systemd/kelo-service.service.in ${gen}/kelo-service.service @ONLY)
install(FILES ${gen}/kelo-service.service DESTINATION ${KELO_SYSTEMD_UNITDIR})
install(FILES ${dist}/systemd/kelo-service.default DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default RENAME kelo-service)

install(FILES ${dist}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_command(OUTPUT ${gen}/changelog.gz
                   COMMAND gzip -9n -c ${dist}/debian/changelog > ${gen}/changelog.gz
                   DEPENDS ${dist}/debian/changelog)
add_custom_target(kelo_changelog ALL DEPENDS ${gen}/changelog.gz)
install(FILES ${gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/make-deb).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelo maintainers <maintainers@kelo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Kelo SMS verification-code service")
# The extended description, in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "The Kelo client signs in to the SMS verification-code service, obtains phone\n"
    "numbers for a project, waits for each number's SMS and picks the code out of\n"
    "it, with a project catalogue, sending, a history and a tray icon.\n"
    "The package also holds kelo-service, a working substitute of the service,\n"
    "with a systemd unit.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kelo.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time rather than linked, so dpkg-shlibdeps cannot see them; the platform plug-ins (X11,
# Wayland) are where Qt looks for a display.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.16.2), libsqlite3-0 (>= 3.7.0), libsodium23 (>= 1.0.13), libarchive13 (>= 3.2.0), qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, gnome-keyring | kwalletmanager")
set(CPACK_STRIP_FILES ON)
configure_file(${dist}/debian/conffiles.in ${gen}/debian/conffiles @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${gen}/debian/conffiles ${dist}/debian/postinst ${dist}/debian/prerm
    ${dist}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
