# One folder is one target. A subfolder belongs to its parent unless it has a CMakeLists.txt of its own.

# Adds every folder below `root` that has a CMakeLists.txt.
function(niclient_add_folders root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# Sets `out` to the sources of the current folder.
function(niclient_sources out)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    file(GLOB nested CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list IN LISTS nested)
        cmake_path(GET list PARENT_PATH folder)
        file(GLOB_RECURSE foreign ${folder}/*)
        list(REMOVE_ITEM sources ${foreign})
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Lets `target` and its users include the current folder by its path below src/ or tests/.
#
# src/ itself is on no include path. Each library has an include directory holding a link to its own folder alone,
# so including a layer that a library does not use fails to compile.
function(niclient_publish_headers target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "^(src|tests)/" "" folder ${folder})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# niclient_library(<name> [USES <target>...] [PRIVATE <target>...] [PACKAGES <pkg-config name>...])
#
# The current folder as a static library. What it USES is passed on to its own users.
function(niclient_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PRIVATE;PACKAGES")
    niclient_sources(sources)
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    niclient_publish_headers(${name})
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${NICLIENT_WARNINGS}>)
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE})
    if(arg_PACKAGES)
        pkg_check_modules(${name}_packages REQUIRED IMPORTED_TARGET GLOBAL ${arg_PACKAGES})
        target_link_libraries(${name} PUBLIC PkgConfig::${name}_packages)
    endif()
endfunction()

# niclient_tests(<name> USES <target>...)
#
# The current folder as the GoogleTest program <name>_tests. CTest runs each test in a process of its own, under the
# label <name>; with NICLIENT_SHUFFLED_TESTS, also the whole program as <name>.shuffled, its tests in a random order
# three times over, in a folder of its own.
function(niclient_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
    niclient_sources(sources)
    add_executable(${name}_tests ${sources})
    target_compile_options(${name}_tests PRIVATE ${NICLIENT_WARNINGS})
    target_link_libraries(${name}_tests PRIVATE ${arg_USES} test_support GTest::gmock_main)
    gtest_discover_tests(${name}_tests TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         NO_PRETTY_VALUES PROPERTIES LABELS ${name} TIMEOUT 180)
    if(NICLIENT_SHUFFLED_TESTS)
        set(folder ${CMAKE_CURRENT_BINARY_DIR}/shuffled)
        file(MAKE_DIRECTORY ${folder})
        add_test(NAME ${name}.shuffled COMMAND ${name}_tests --gtest_shuffle --gtest_repeat=3 WORKING_DIRECTORY ${folder})
        set_tests_properties(${name}.shuffled PROPERTIES LABELS ${name} TIMEOUT 900)
    endif()
endfunction()
