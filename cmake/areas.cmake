# An area is a folder that finds its own sources, so adding a file never means editing a list.

# Sets <out> to the sources below <folder>.
function(find_sources out folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Builds src/<folder> as the object library <name> and appends its objects to the list <out>.
function(add_area name folder out)
    find_sources(sources ${PROJECT_SOURCE_DIR}/src/${folder})
    if(sources)
        add_library(${name} OBJECT ${sources})
        set(${out} ${${out}} $<TARGET_OBJECTS:${name}> PARENT_SCOPE)
    endif()
endfunction()

# Builds tests/<folder> as the test program <name>_tests, linked with the remaining arguments.
function(add_area_tests name folder)
    find_sources(sources ${PROJECT_SOURCE_DIR}/tests/${folder})
    if(sources)
        add_executable(${name}_tests ${sources})
        target_link_libraries(${name}_tests PRIVATE ${ARGN})
        gtest_discover_tests(${name}_tests TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# Makes the module <name> a plug-in, which the frame installs in /flash/appli as <file>.
function(set_plugin_file name file)
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib/plugins PREFIX "" SUFFIX "" OUTPUT_NAME ${file})
    add_dependencies(frame ${name})
endfunction()

# Sets <out> to the targets defined in <folder> and in every folder below it.
function(collect_targets out folder)
    get_property(mine DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        collect_targets(below ${child})
        list(APPEND mine ${below})
    endforeach()
    set(${out} ${mine} PARENT_SCOPE)
endfunction()

# A source file in a folder that no area or program takes (one put straight into a floor's folder, such as
# src/mixer/video) would otherwise be left out without a word. Call this last: it names every such file and
# stops the configuration.
function(require_every_source_built)
    collect_targets(targets ${PROJECT_SOURCE_DIR})
    set(built)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(folder ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
            list(APPEND built ${path})
        endforeach()
    endforeach()

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.cpp)
    if(built)
        list(REMOVE_ITEM sources ${built})
    endif()
    if(sources)
        list(TRANSFORM sources REPLACE "^${PROJECT_SOURCE_DIR}/" "")
        list(JOIN sources "\n  " names)
        message(FATAL_ERROR "No target builds these files; move each into an area's folder:\n  ${names}")
    endif()
endfunction()
