# What `cmake --install` puts beside the two programs (their man pages, the licence and, with the
# dialog, its icons, desktop entry and AppStream data), and the Debian package `cpack -G DEB`
# makes of it. The programs' own install rules stay with their targets.

set(QUENBY_APP_ID org.quenby.Quenby)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/quenby)

if(QUENBY_BUILD_APP)
    foreach(size 16 32 48 128 256)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quenby-${size}.png
                DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quenby.png)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quenby.svg
            DESTINATION share/icons/hicolor/scalable/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/quenby.desktop DESTINATION share/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/${QUENBY_APP_ID}.metainfo.xml
            DESTINATION share/metainfo)
endif()

# The man pages are made from the built programs' --help and --version, so they never fall behind
# the options; the .h2m files add what help does not say.
find_program(QUENBY_HELP2MAN help2man)
set(QUENBY_MAN_PAGES "")
if(QUENBY_HELP2MAN)
    set(man_programs quenby-render)
    if(QUENBY_BUILD_APP)
        list(APPEND man_programs quenby)
    endif()
    foreach(program IN LISTS man_programs)
        set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
        set(extra ${PROJECT_SOURCE_DIR}/resources/man/${program}.h2m)
        add_custom_command(
            OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
            COMMAND ${QUENBY_HELP2MAN} --no-info --include=${extra}
                    --output=${page} $<TARGET_FILE:${program}>
            COMMAND gzip -9nf ${page}
            DEPENDS ${program} ${extra}
            COMMENT "Writing the man page of ${program}"
            VERBATIM)
        add_custom_target(${program}-man ALL DEPENDS ${page}.gz)
        install(FILES ${page}.gz DESTINATION share/man/man1)
        list(APPEND QUENBY_MAN_PAGES ${program})
    endforeach()
else()
    message(STATUS "help2man not found: no man pages (Debian's help2man makes them)")
endif()

set(CPACK_PACKAGE_NAME quenby)
set(CPACK_PACKAGE_VENDOR "The Quenby developers")
set(CPACK_PACKAGE_CONTACT "The Quenby developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare halftoning methods on a picture side by side")
set(CPACK_PACKAGE_DESCRIPTION "Quenby shows what a halftoning method does to a picture.
The dialog quenby shows the picture unchanged beside the same picture after
the method chosen; quenby-render runs the same methods from the command line,
with contact sheets, reports and figures. Every method is an exact integer
scheme: the same input gives the same bytes on every machine.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quenby developers")
# dpkg-shlibdeps (dpkg-dev) finds the libraries; the sheet's caption font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
