# Where each program's two executables go, in the build tree as in an installed tree:
# - the command line, <bindir>/<program>: the program users run. It links no Qt library,
#   so that a download starts as quickly as curl does;
# - the window program, <libexecdir>/<program>/<program>: the windows. Started without
#   arguments, the command line becomes it (execv) and so keeps its process id, its exit
#   status and its file name, from which the window takes its default title.
# The command line finds the window program by the relative path from its own folder, computed
# here from the install folders; the build tree places both executables at the same relative
# path (<build>/bin and <build>/<that path>), so the same rule holds there.
# Both executables find the message catalogs (<localedir>/<language>/LC_MESSAGES/<program>.mo,
# cmake/Messages.cmake) the same way, by the relative path from their own folder to the locale
# folder; the build tree has that folder at <build>/bin/<that path> too.
include(GNUInstallDirs)

file(RELATIVE_PATH ALBUMGRAB_BIN_TO_LIBEXEC
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}")
set(ALBUMGRAB_BUILD_BINDIR "${PROJECT_BINARY_DIR}/bin")
file(RELATIVE_PATH ALBUMGRAB_BIN_TO_LOCALE
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LOCALEDIR}")
cmake_path(ABSOLUTE_PATH ALBUMGRAB_BIN_TO_LOCALE BASE_DIRECTORY "${ALBUMGRAB_BUILD_BINDIR}"
           NORMALIZE OUTPUT_VARIABLE ALBUMGRAB_BUILD_LOCALEDIR)

# albumgrab_place_program(<program> <window target>)
# <program> is the command line's target and the file name of both executables.
function(albumgrab_place_program program window_target)
    set(relative "${ALBUMGRAB_BIN_TO_LIBEXEC}/${program}/${program}")
    cmake_path(ABSOLUTE_PATH relative BASE_DIRECTORY "${ALBUMGRAB_BUILD_BINDIR}" NORMALIZE
               OUTPUT_VARIABLE window_file)
    cmake_path(GET window_file PARENT_PATH window_dir)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ALBUMGRAB_BUILD_BINDIR}")
    set_target_properties(${window_target} PROPERTIES
        OUTPUT_NAME ${program} RUNTIME_OUTPUT_DIRECTORY "${window_dir}")
    target_compile_definitions(${program} PRIVATE ALBUMGRAB_WINDOW_PROGRAM="${relative}"
                               ALBUMGRAB_LOCALE_FOLDER="${ALBUMGRAB_BIN_TO_LOCALE}")
    file(RELATIVE_PATH window_to_locale
         "${CMAKE_INSTALL_FULL_LIBEXECDIR}/${program}" "${CMAKE_INSTALL_FULL_LOCALEDIR}")
    target_compile_definitions(${window_target} PRIVATE
                               ALBUMGRAB_LOCALE_FOLDER="${window_to_locale}")
    # Building a program builds all of it, its message catalogs included.
    albumgrab_build_messages(${program})
    add_dependencies(${program} ${window_target} ${program}-messages)
endfunction()
