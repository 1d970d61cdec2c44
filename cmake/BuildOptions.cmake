# What every target of the project is compiled with: one include root (the source tree, and
# the generated headers under the build tree), the warnings, the hardening flags and, when
# asked, the sanitizers. Each CMakeLists links ag_build_options PRIVATE into every library and
# executable it defines, so the flags reach no target that is not the project's.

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
# Optimised builds optimise for size. The programs' own code is file pages that a run touches
# nearly all of, 64 KiB around each fault: at -O2 it is what the command line holds beyond
# curl's own program at its peak (bench/memory-vs-curl: albumgrab's 676 KB resident against
# 352 KB at -Os, for the same time over 1,000 photos). No part of the programs is bound by the
# processor.
target_compile_options(ag_build_options INTERFACE $<$<CONFIG:RelWithDebInfo,Release>:-Os>)

# The instrumentation of the code that the fuzz targets read (ALBUMGRAB_FUZZ, clang only):
# coverage for libFuzzer and the sanitizers. Each library the fuzz targets read links
# ag_fuzz_instrumented PRIVATE where it is defined: its own code is instrumented, and whatever
# links it gets the sanitizer run-times. Empty in every other build.
set(ALBUMGRAB_FUZZ_INSTRUMENT -fsanitize=fuzzer-no-link,address,undefined
                              -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_library(ag_fuzz_instrumented INTERFACE)
if(ALBUMGRAB_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ALBUMGRAB_FUZZ needs clang++ (libFuzzer): configure with "
                            "-DCMAKE_CXX_COMPILER=clang++, or use scripts/fuzz")
    endif()
    target_compile_options(ag_fuzz_instrumented INTERFACE ${ALBUMGRAB_FUZZ_INSTRUMENT})
    target_link_options(ag_fuzz_instrumented INTERFACE -fsanitize=address,undefined)
endif()

# albumgrab_write_version(<header under the generated folder> <namespace> <version>)
# Writes the header that gives the program its version as <namespace>::kVersion.
function(albumgrab_write_version header namespace version)
    set(ALBUMGRAB_NAMESPACE "${namespace}")
    set(ALBUMGRAB_PROGRAM_VERSION "${version}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/Version.h.in"
                   "${ALBUMGRAB_GENERATED_DIR}/${header}" @ONLY)
endfunction()

