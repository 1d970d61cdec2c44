# Every install rule of the project. Each program installs as its own component, named after
# the program, which holds everything its package needs: the executable, its desktop entry,
# icons and AppStream data, its man page, its bash completion, its copyright and changelog, and
# for each language of po/LINGUAS its message catalog and its man page in that language.
# The executable is two (cmake/ProgramLayout.cmake): the command line in the bin folder and the
# window program, private, in the program's own folder under libexec.
# Nothing is shared between the components, so both packages can be installed side by side.
include(GNUInstallDirs)

set(ALBUMGRAB_RESOURCES "${PROJECT_SOURCE_DIR}/resources")
set(ALBUMGRAB_ICON_SIZES 16 32 48 64 128 256)

# Man pages and changelogs are installed gzip-compressed, as Debian wants them; -n keeps the
# name and time out of the header so that the same text always gives the same bytes.
set(albumgrab_compressed_files)
function(albumgrab_gzip source output)
    add_custom_command(
        OUTPUT "${output}"
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${source}" "${output}"
        DEPENDS "${source}"
        COMMENT "Compressing ${source}"
        VERBATIM)
    set(albumgrab_compressed_files ${albumgrab_compressed_files} "${output}" PARENT_SCOPE)
endfunction()

# albumgrab_install_program(<program> <application id>)
function(albumgrab_install_program program id)
    set(compressed "${PROJECT_BINARY_DIR}/install-files/${program}")
    file(MAKE_DIRECTORY "${compressed}")
    albumgrab_gzip("${PROJECT_SOURCE_DIR}/man/${program}.1" "${compressed}/${program}.1.gz")
    albumgrab_gzip("${PROJECT_SOURCE_DIR}/cmake/debian/${program}.changelog"
                   "${compressed}/changelog.gz")
    foreach(language IN LISTS ALBUMGRAB_LANGUAGES)
        file(MAKE_DIRECTORY "${compressed}/${language}")
        albumgrab_gzip("${PROJECT_SOURCE_DIR}/man/${language}/man1/${program}.1"
                       "${compressed}/${language}/${program}.1.gz")
    endforeach()
    set(albumgrab_compressed_files ${albumgrab_compressed_files} PARENT_SCOPE)

    install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${program})
    install(TARGETS ${program}-window RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/${program}"
            COMPONENT ${program})
    install(FILES "${ALBUMGRAB_RESOURCES}/${id}.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT ${program})
    install(FILES "${ALBUMGRAB_RESOURCES}/${id}.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT ${program})
    # Each program's own picture, whose files are named after its id (scripts/render-icons).
    set(icons "${ALBUMGRAB_RESOURCES}/icons/hicolor")
    foreach(size ${ALBUMGRAB_ICON_SIZES})
        install(FILES "${icons}/${size}x${size}/apps/${id}.png"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
                COMPONENT ${program})
    endforeach()
    install(FILES "${icons}/scalable/apps/${id}.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT ${program})
    install(FILES "${compressed}/${program}.1.gz"
            DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${program})
    foreach(language IN LISTS ALBUMGRAB_LANGUAGES)
        install(FILES "${compressed}/${language}/${program}.1.gz"
                DESTINATION "${CMAKE_INSTALL_MANDIR}/${language}/man1" COMPONENT ${program})
        install(FILES "${ALBUMGRAB_BUILD_LOCALEDIR}/${language}/LC_MESSAGES/${program}.mo"
                DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES"
                COMPONENT ${program})
    endforeach()
    install(FILES "${PROJECT_SOURCE_DIR}/completion/${program}"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
            COMPONENT ${program})
    install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/copyright" "${compressed}/changelog.gz"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${program}" COMPONENT ${program})
endfunction()

if(TARGET albumgrab)
    albumgrab_install_program(albumgrab io.github.albumgrab.albumgrab)
endif()
if(TARGET albumgrab-legacy)
    albumgrab_install_program(albumgrab-legacy io.github.albumgrab.albumgrab_legacy)
endif()

# What an install needs built besides the programs; scripts/package builds this target and the
# programs alone.
add_custom_target(albumgrab-install-files ALL DEPENDS ${albumgrab_compressed_files})
