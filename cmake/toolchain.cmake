# Compiler and linker settings that every target shares.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Class names repeat between the modules, so a module exports only what it marks.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

include_directories(${PROJECT_SOURCE_DIR}/src)
add_compile_options(-Wall -Wextra -Werror)

# Register values are truncated floats and must not depend on fused multiply-add; objects are zero-filled
# by their allocator before they are constructed.
add_compile_options(-fno-strict-aliasing -ffp-contract=off -fno-lifetime-dse)

# Rows of a table may leave their trailing members at the default.
add_compile_options(-Wno-missing-field-initializers)

# This compiler sees overlapping copies in plain string assignments once it optimises.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()

# Paths inside the tree go into the objects relative to its root, so that a build in another clone, or in
# another build folder, makes the same objects and takes them from the compiler cache.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # The cache hashes the paths below the root relative to it, and leaves the build folder and the prefix
    # map (which names the root) out of the hash.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        "CCACHE_IGNOREOPTIONS=-ffile-prefix-map=*" ${CCACHE_PROGRAM})
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
endif()

if(FRAME_SANITIZE)
    set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
    add_link_options(${sanitizers})

    # That check moves locals off the task stacks, where the leak checker looks for what they own.
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:--param=asan-use-after-return=0>)
endif()
