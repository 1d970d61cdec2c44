# Debian packages through CPack: two packages per program, each made from the install
# component of the same name (cmake/Install.cmake):
# - <program>-cli, the command line alone, which pulls no window toolkit;
# - <program>, the window, which depends on <program>-cli of exactly its own version and
#   recommends Qt's own translations (qt6-translations-l10n), so that the standard buttons of
#   its message boxes speak the user's language.
# The run-time dependencies of the executables are computed by dpkg-shlibdeps.
#
# A package's version is its program's with the Debian revision, both set in the top
# CMakeLists.txt: <program version>-<revision>. The programs have versions of their own, and
# CPack gives every package of one run the same version, so each program's packages are made by
# a run of their own:
#   cpack -G DEB -D CPACK_COMPONENTS_ALL="<program>-cli;<program>"
# (scripts/package does this).
#
# albumgrab 0.45 and albumgrab-legacy 0.2 (native versions, without a revision) were one
# package per program, which held both executables. The -cli package holds some of its files,
# so it Breaks and Replaces the program's package of an older version: apt upgrades the one
# package to the two without a file conflict.
set(albumgrab_version_albumgrab "${ALBUMGRAB_VERSION}")
set(albumgrab_version_albumgrab-legacy "${ALBUMGRAB_LEGACY_VERSION}")

set(albumgrab_packaged)
set(albumgrab_package_versions "")
foreach(program albumgrab albumgrab-legacy)
    if(TARGET ${program})
        list(APPEND albumgrab_packaged ${program}-cli ${program})
        foreach(component ${program}-cli ${program})
            string(APPEND albumgrab_package_versions
                   "set(albumgrab_package_version_${component} \"${albumgrab_version_${program}}\")\n")
        endforeach()
    endif()
endforeach()
if(NOT albumgrab_packaged)
    return()
endif()

# cpack builds the "preinstall" target first, which by default builds everything: the tests,
# fuzz targets and benchmarks too. scripts/package builds what the packages hold instead
# (the programs and albumgrab-install-files), so installing waits for nothing else.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME albumgrab)
set(CPACK_PACKAGE_VENDOR "Albumgrab developers")
set(CPACK_PACKAGE_CONTACT "Albumgrab developers <albumgrab@users.noreply.github.com>")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${albumgrab_packaged})
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# albumgrab_describe_packages(<program> <display name> <summary> <description>): names, texts
# and relations of the program's two packages. <description> tells what the program does, for
# both; each package adds what it holds.
function(albumgrab_describe_packages program display summary description)
    string(TOUPPER "${program}" window)
    set(cli "${window}-CLI")
    set(full_version "${albumgrab_version_${program}}-${ALBUMGRAB_PACKAGE_REVISION}")
    set(older "${program} (<< ${full_version})")

    set(CPACK_DEBIAN_${cli}_PACKAGE_NAME ${program}-cli PARENT_SCOPE)
    set(CPACK_DEBIAN_${cli}_PACKAGE_SOURCE ${program} PARENT_SCOPE)
    set(CPACK_COMPONENT_${cli}_DISPLAY_NAME "${display}, command line" PARENT_SCOPE)
    set(CPACK_COMPONENT_${cli}_DESCRIPTION "${summary} (command line)
${description}
.
This package holds the command line, which needs no display and no window
toolkit, for servers, cron jobs and scripts. The window is in the package
${program}." PARENT_SCOPE)
    set(CPACK_DEBIAN_${cli}_PACKAGE_BREAKS "${older}" PARENT_SCOPE)
    set(CPACK_DEBIAN_${cli}_PACKAGE_REPLACES "${older}" PARENT_SCOPE)

    set(CPACK_DEBIAN_${window}_PACKAGE_NAME ${program} PARENT_SCOPE)
    set(CPACK_DEBIAN_${window}_PACKAGE_SOURCE ${program} PARENT_SCOPE)
    set(CPACK_COMPONENT_${window}_DISPLAY_NAME "${display}" PARENT_SCOPE)
    set(CPACK_COMPONENT_${window}_DESCRIPTION "${summary}
${description}
.
This package holds the window, which the command line opens when it is run
without arguments, and its desktop entry. The command line is in
${program}-cli." PARENT_SCOPE)
    set(CPACK_COMPONENT_${window}_DEPENDS ${program}-cli PARENT_SCOPE)
    set(CPACK_DEBIAN_${window}_PACKAGE_RECOMMENDS qt6-translations-l10n PARENT_SCOPE)
endfunction()

# Each window package depends on its -cli package of exactly the same version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ALBUMGRAB_PACKAGE_REVISION})

albumgrab_describe_packages(albumgrab "Albumgrab"
    "download whole photo albums from a photo-hosting site"
    "Albumgrab stores every photo of an album of a photo-hosting site as a JPEG
file in a folder. It reads the site's current page layout, accepts its content
warning, names every file after its photo's title and can leave alone the
photos already downloaded.")
albumgrab_describe_packages(albumgrab-legacy "Albumgrab Legacy"
    "download whole photo albums from a photo site's older layout"
    "Albumgrab Legacy stores every photo of an album in the older page layout of a
photo-hosting site as a JPEG file in a folder, named after its photo's title.")

# Read by cpack at the start of each run: gives the run's packages, the two of one program, that
# program's version.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackPackageVersion.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "${albumgrab_package_versions}" [=[
set(albumgrab_run_versions)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    list(APPEND albumgrab_run_versions "${albumgrab_package_version_${component}}")
endforeach()
list(REMOVE_DUPLICATES albumgrab_run_versions)
list(LENGTH albumgrab_run_versions albumgrab_version_count)
if(NOT albumgrab_version_count EQUAL 1)
    message(FATAL_ERROR "Each program has its own version: make one program's packages per "
                        "cpack run, cpack -G DEB -D CPACK_COMPONENTS_ALL=\"<program>-cli;<program>\" "
                        "(scripts/package)")
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION "${albumgrab_run_versions}")
]=])

include(CPack)
