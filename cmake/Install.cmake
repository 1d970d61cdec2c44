# Every install rule of the project. Each program installs as two components, each named after
# the Debian package that it becomes (cmake/Package.cmake):
# - <program>-cli, the command line and what a server needs of it: the executable in the bin
#   folder, its man page, its bash completion, and for each language of po/LINGUAS its message
#   catalog and its man page in that language. It needs no window toolkit;
# - <program>, the window: the window program, private, in the program's own folder under
#   libexec (cmake/ProgramLayout.cmake), its desktop entry, icons and AppStream data. It is
#   started through the command line, which its package depends on.
# Each holds its own copyright and Debian changelog under doc/<package>. Nothing is shared
# between the programs, so all four packages can be installed side by side.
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

# albumgrab_install_docs(<package> <compressed folder>): the copyright and the Debian changelog
# of <package>, which are those of its program (both packages of a program come from one
# source).
function(albumgrab_install_docs package compressed)
    install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/copyright" "${compressed}/changelog.Debian.gz"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${package})
endfunction()

# albumgrab_install_program(<program> <application id>)
function(albumgrab_install_program program id)
    set(cli ${program}-cli)
    set(compressed "${PROJECT_BINARY_DIR}/install-files/${program}")
    file(MAKE_DIRECTORY "${compressed}")
    albumgrab_gzip("${PROJECT_SOURCE_DIR}/man/${program}.1" "${compressed}/${program}.1.gz")
    albumgrab_gzip("${PROJECT_SOURCE_DIR}/cmake/debian/${program}.changelog"
                   "${compressed}/changelog.Debian.gz")
    foreach(language IN LISTS ALBUMGRAB_LANGUAGES)
        file(MAKE_DIRECTORY "${compressed}/${language}")
        albumgrab_gzip("${PROJECT_SOURCE_DIR}/man/${language}/man1/${program}.1"
                       "${compressed}/${language}/${program}.1.gz")
    endforeach()
    set(albumgrab_compressed_files ${albumgrab_compressed_files} PARENT_SCOPE)

    # The command line.
    install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${cli})
    install(FILES "${compressed}/${program}.1.gz"
            DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${cli})
    foreach(language IN LISTS ALBUMGRAB_LANGUAGES)
        install(FILES "${compressed}/${language}/${program}.1.gz"
                DESTINATION "${CMAKE_INSTALL_MANDIR}/${language}/man1" COMPONENT ${cli})
        install(FILES "${ALBUMGRAB_BUILD_LOCALEDIR}/${language}/LC_MESSAGES/${program}.mo"
                DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES"
                COMPONENT ${cli})
    endforeach()
    install(FILES "${PROJECT_SOURCE_DIR}/completion/${program}"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" COMPONENT ${cli})
    albumgrab_install_docs(${cli} "${compressed}")

    # The window.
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
    # The desktop entry runs the command line (Exec=<program>), which the -cli package holds;
    # lintian looks for the command in this package alone and is told so.
    set(override "${compressed}/lintian-override")
    file(WRITE "${override}"
         "# Exec=${program} is the command line of ${cli}, which this package depends on in\n"
         "# exactly its own version; run without arguments it starts this package's window.\n"
         "${program}: desktop-command-not-in-package ${program} "
         "[usr/share/applications/${id}.desktop]\n")
    install(FILES "${override}" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
            RENAME ${program} COMPONENT ${program})
    albumgrab_install_docs(${program} "${compressed}")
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
