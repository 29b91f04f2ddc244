# The Debian package tavo_<version>_amd64.deb, made by cpack (scripts/package.sh):
#   /opt/tavo/tavo, /opt/tavo/update,     the programs
#   /opt/tavo/tavo-books
#   /etc/tavo/books.conf                  where the books are (a conffile; comments only:
#                                         the books beside the programs)
#   /opt/tavo/devov.uvu                   a link to the books, /var/lib/tavo/devov.uvu, so that
#                                         both programs find them beside themselves
#   /opt/tavo/share/devov-delivered.uvu   the delivered database, copied to the books by the
#                                         maintainer scripts only when there are none
#   /usr/bin/tavo, /usr/bin/tavo-update,  links to the programs, so that they are found by
#   /usr/bin/tavo-books                   name; update goes by tavo-update there, its own
#                                         name being too generic for the system's folder
#   menu entries, icons, copyright, changelog and the manual (doc/tavo/manual) under /usr/share
# The books themselves are no file of the package: dpkg never replaces or removes them.

set(TAVO_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(TAVO_PROGRAM_DIR opt/tavo)
set(TAVO_BOOKS /var/lib/tavo/devov.uvu)
set(_stage "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${_stage}")

# The programs built for the package read where the books are from this file (compiled into
# src/platform); a build for work and tests does not, so that an installed package never
# steers it.
option(TAVO_PACKAGE_BUILD "build the programs as the Debian package ships them" OFF)
install(FILES "${TAVO_PACKAGING_DIR}/books.conf" DESTINATION etc/tavo)

install(TARGETS tavo update RUNTIME DESTINATION ${TAVO_PROGRAM_DIR})
# Made by the target tavo_database (src/data/database.cmake).
install(FILES "${CMAKE_BINARY_DIR}/devov-delivered.uvu" DESTINATION ${TAVO_PROGRAM_DIR}/share)
file(CREATE_LINK "${TAVO_BOOKS}" "${_stage}/devov.uvu" SYMBOLIC)
install(FILES "${_stage}/devov.uvu" DESTINATION ${TAVO_PROGRAM_DIR})

# The programs by name in a terminal. Absolute links: /usr/bin and /opt are different
# top-level folders.
foreach(_pair "tavo;tavo" "update;tavo-update" "tavo-books;tavo-books")
    list(GET _pair 0 _program)
    list(GET _pair 1 _name)
    file(MAKE_DIRECTORY "${_stage}/bin")
    file(CREATE_LINK "/${TAVO_PROGRAM_DIR}/${_program}" "${_stage}/bin/${_name}" SYMBOLIC)
    install(FILES "${_stage}/bin/${_name}" DESTINATION usr/bin)
endforeach()

install(FILES "${TAVO_PACKAGING_DIR}/tavo.desktop" "${TAVO_PACKAGING_DIR}/tavo-update.desktop"
        DESTINATION usr/share/applications)
install(FILES "${TAVO_PACKAGING_DIR}/tavo.svg" DESTINATION usr/share/icons/hicolor/scalable/apps)

# Bitmap icons for menus that do not draw SVG, rendered from the one drawing.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
    set(_pngs)
    foreach(size 16 24 32 48 64 128 256)
        set(_png "${_stage}/icons/${size}/tavo.png")
        add_custom_command(
            OUTPUT "${_png}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${_stage}/icons/${size}"
            COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${_png}" "${TAVO_PACKAGING_DIR}/tavo.svg"
            DEPENDS "${TAVO_PACKAGING_DIR}/tavo.svg"
            VERBATIM)
        list(APPEND _pngs "${_png}")
        install(FILES "${_png}" DESTINATION usr/share/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(tavo_icons ALL DEPENDS ${_pngs})
else()
    message(WARNING "rsvg-convert not found (package librsvg2-bin): the package gets no bitmap icons")
endif()

# The changelog's newest entry is the package's version.
file(STRINGS "${TAVO_PACKAGING_DIR}/changelog" _top LIMIT_COUNT 1)
if(NOT _top MATCHES "^tavo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry must be version ${PROJECT_VERSION}")
endif()
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(
    OUTPUT "${_stage}/changelog.gz"
    COMMAND "${GZIP_EXECUTABLE}" -9 -n -c "${TAVO_PACKAGING_DIR}/changelog" > "${_stage}/changelog.gz"
    DEPENDS "${TAVO_PACKAGING_DIR}/changelog")
add_custom_target(tavo_changelog ALL DEPENDS "${_stage}/changelog.gz")
install(FILES "${TAVO_PACKAGING_DIR}/copyright" "${_stage}/changelog.gz" DESTINATION usr/share/doc/tavo)
# The shop's manual, for a browser too (tavo shows the copy built into it on F1).
install(DIRECTORY "${CMAKE_SOURCE_DIR}/docs/manual" DESTINATION usr/share/doc/tavo FILES_MATCHING PATTERN "*.html" PATTERN "*.png")
install(FILES "${CMAKE_SOURCE_DIR}/docs/receipt-80mm.png" "${CMAKE_SOURCE_DIR}/docs/dayclose-80mm.png" DESTINATION usr/share/doc/tavo)
install(FILES "${TAVO_PACKAGING_DIR}/lintian-overrides" DESTINATION usr/share/lintian/overrides RENAME tavo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "tavo developers <tavo@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cash desk and books of a small snack restaurant")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tavo takes orders per table on a menu of 38 slots, settles them with a printed
receipt and keeps the books: the day's business, expenses, and turnover,
expense and profit statistics. update brings the books of an earlier version
up to the current layout.

The programs are in /opt/tavo. The books are /var/lib/tavo/devov.uvu, which
the members of the group tavo may read and write, or a database on a
PostgreSQL server named in /etc/tavo/books.conf, which tavo-books makes
and fills.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the programs link come from dpkg-shlibdeps; these are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQLite and PostgreSQL drivers are plugins Qt loads when the books are opened.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-wqy-zenhei, adduser, debconf (>= 0.5) | debconf-2.0")
# Receipts print through CUPS; ODBC tools reach the books through the SQLite driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, libsqliteodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${TAVO_PACKAGING_DIR}/debian/conffiles"
    "${TAVO_PACKAGING_DIR}/debian/config"
    "${TAVO_PACKAGING_DIR}/debian/preinst"
    "${TAVO_PACKAGING_DIR}/debian/postinst"
    "${TAVO_PACKAGING_DIR}/debian/postrm"
    "${TAVO_PACKAGING_DIR}/debian/templates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
