# What every target of the project is compiled with: one include root (the source tree, and
# the generated headers under the build tree), the warnings, the hardening flags and, when
# asked, the sanitizers. Targets get them by linking ag_build_options, which
# albumgrab_link_build_options does for every target once all are defined, so no target can
# miss them and nothing leaks into targets that are not the project's.

add_library(ag_build_options INTERFACE)
set(ALBUMGRAB_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
target_include_directories(ag_build_options INTERFACE
    "${PROJECT_SOURCE_DIR}" "${ALBUMGRAB_GENERATED_DIR}")
target_compile_options(ag_build_options INTERFACE -Wall -Wextra)

if(ALBUMGRAB_SANITIZE)
    target_compile_options(ag_build_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(ag_build_options INTERFACE -fsanitize=address,undefined)
else()
    # Fortified string and memory calls need an optimised build; a debug build goes without.
    target_compile_definitions(ag_build_options INTERFACE
        $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
target_link_options(ag_build_options INTERFACE LINKER:-z,relro)

# albumgrab_write_version(<header under the generated folder> <namespace> <version>)
# Writes the header that gives the program its version as <namespace>::kVersion.
function(albumgrab_write_version header namespace version)
    set(ALBUMGRAB_NAMESPACE "${namespace}")
    set(ALBUMGRAB_PROGRAM_VERSION "${version}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/Version.h.in"
                   "${ALBUMGRAB_GENERATED_DIR}/${header}" @ONLY)
endfunction()

# Links ag_build_options into every library and executable defined in <directory> and below.
function(albumgrab_link_build_options directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            target_link_libraries(${target} PRIVATE ag_build_options)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        albumgrab_link_build_options("${subdirectory}")
    endforeach()
endfunction()
