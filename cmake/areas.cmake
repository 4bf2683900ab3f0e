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
