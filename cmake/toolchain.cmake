# Language level, warnings, sanitizers and the compiler cache, for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Everything ends up in one shared module, which shows its host nothing but the entry point.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

set(NICLIENT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 sees overlapping copies in plain std::string concatenation (GCC bug 105329), and takes a
    # designated initializer that relies on default values for a mistake.
    list(APPEND NICLIENT_WARNINGS -Wno-restrict -Wno-missing-field-initializers)
endif()

set(NICLIENT_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")
if(NICLIENT_SANITIZE)
    add_compile_options(-fsanitize=${NICLIENT_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${NICLIENT_SANITIZE})
endif()
if(NICLIENT_SANITIZE MATCHES fuzzer)
    # CI does not build this with clang, so a warning that only clang gives must not keep anybody from fuzzing.
    list(REMOVE_ITEM NICLIENT_WARNINGS -Werror)
    add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/sanitizer_ignorelist.txt)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()
