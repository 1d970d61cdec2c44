# The message catalogs: po/<language>.po for each language that po/LINGUAS lists (one a line,
# "#" starts a comment), compiled by msgfmt into one catalog per program and language,
# <localedir>/<language>/LC_MESSAGES/<program>.mo, the program's gettext domain; the two
# packages so never hold the same file. They are built into the build tree's locale folder,
# where the built executables find them (cmake/ProgramLayout.cmake), and installed from there
# (cmake/Install.cmake). msgfmt --check refuses a translation whose printf conversions differ
# from its message's.
find_program(MSGFMT msgfmt REQUIRED)

file(STRINGS "${PROJECT_SOURCE_DIR}/po/LINGUAS" albumgrab_linguas)
set(ALBUMGRAB_LANGUAGES)
foreach(line IN LISTS albumgrab_linguas)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
        list(APPEND ALBUMGRAB_LANGUAGES "${line}")
    endif()
endforeach()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/po/LINGUAS")

# albumgrab_build_messages(<program>): the target <program>-messages builds the program's
# catalogs.
function(albumgrab_build_messages program)
    set(catalogs)
    foreach(language IN LISTS ALBUMGRAB_LANGUAGES)
        set(po "${PROJECT_SOURCE_DIR}/po/${language}.po")
        set(folder "${ALBUMGRAB_BUILD_LOCALEDIR}/${language}/LC_MESSAGES")
        add_custom_command(
            OUTPUT "${folder}/${program}.mo"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
            COMMAND "${MSGFMT}" --check --output-file "${folder}/${program}.mo" "${po}"
            DEPENDS "${po}"
            COMMENT "Compiling the ${language} messages of ${program}"
            VERBATIM)
        list(APPEND catalogs "${folder}/${program}.mo")
    endforeach()
    add_custom_target(${program}-messages DEPENDS ${catalogs})
endfunction()
