# Debian packages through CPack: one package per program, made from the program's install
# component (cmake/Install.cmake). The run-time dependencies are computed by dpkg-shlibdeps.
#
# The programs have versions of their own, and CPack gives every package of one run the same
# version, so each package is made by a run of its own:
#   cpack -G DEB -D CPACK_COMPONENTS_ALL=<program>
# (scripts/package does this). The versions are those the programs show, set in the top
# CMakeLists.txt.
set(albumgrab_version_albumgrab "${ALBUMGRAB_VERSION}")
set(albumgrab_version_albumgrab-legacy "${ALBUMGRAB_LEGACY_VERSION}")

set(albumgrab_packaged)
set(albumgrab_package_versions "")
foreach(program albumgrab albumgrab-legacy)
    if(TARGET ${program})
        list(APPEND albumgrab_packaged ${program})
        string(APPEND albumgrab_package_versions
               "set(albumgrab_package_version_${program} \"${albumgrab_version_${program}}\")\n")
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

set(CPACK_DEBIAN_ALBUMGRAB_PACKAGE_NAME albumgrab)
set(CPACK_COMPONENT_ALBUMGRAB_DISPLAY_NAME "Albumgrab")
set(CPACK_COMPONENT_ALBUMGRAB_DESCRIPTION
    "download whole photo albums from a photo-hosting site
Albumgrab stores every photo of an album of a photo-hosting site as a JPEG
file in a folder. It reads the site's current page layout, accepts its content
warning, names every file after its photo's title and can leave alone the
photos already downloaded.
.
It has a window and a command line: albumgrab ALBUM_ADDRESS FOLDER downloads
an album with no window and no display.")

set(CPACK_DEBIAN_ALBUMGRAB-LEGACY_PACKAGE_NAME albumgrab-legacy)
set(CPACK_COMPONENT_ALBUMGRAB-LEGACY_DISPLAY_NAME "Albumgrab Legacy")
set(CPACK_COMPONENT_ALBUMGRAB-LEGACY_DESCRIPTION
    "download whole photo albums from the older layout of a photo site
Albumgrab Legacy stores every photo of an album in the older page layout of a
photo-hosting site as a JPEG file in a folder, named after its photo's title.
.
It has a window and a command line: albumgrab-legacy ALBUM_ADDRESS FOLDER
downloads an album with no window and no display.")

# Read by cpack at the start of each run: gives the run's one package its program's version.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackPackageVersion.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "${albumgrab_package_versions}" [=[
list(LENGTH CPACK_COMPONENTS_ALL albumgrab_package_count)
if(NOT albumgrab_package_count EQUAL 1)
    message(FATAL_ERROR "Each program has its own version: make one package per cpack run, "
                        "cpack -G DEB -D CPACK_COMPONENTS_ALL=<program> (scripts/package)")
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION "${albumgrab_package_version_${CPACK_COMPONENTS_ALL}}")
]=])

include(CPack)
