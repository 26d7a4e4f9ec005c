# Shared helpers so every subsystem folder declares its targets the same way.

function(kolibra_apply_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wcast-align -Woverloaded-virtual)
    if(KOLIBRA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(KOLIBRA_SANITIZE AND KOLIBRA_TSAN)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
endif()
if(KOLIBRA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(KOLIBRA_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# kolibra_library(NAME DEPS... [FOLDERS dir...]) builds every .cpp of the calling folder (or of the named
# subfolders, for a subsystem grouped by concern) into one static library. A library with no sources yet
# becomes an interface library so that dependants still link.
function(kolibra_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS")
    if(NOT arg_FOLDERS)
        set(arg_FOLDERS .)
    endif()
    set(sources)
    set(headers)
    foreach(folder ${arg_FOLDERS})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
                                          ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc)
        list(APPEND sources ${found})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
        list(APPEND headers ${found})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
        kolibra_apply_warnings(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
    endif()
endfunction()

# kolibra_test_suite(NAME DEPS... [FOLDERS dir...]) builds every .cpp of the calling folder (or of the named
# subfolders) into one GoogleTest executable. Tests run headless: Qt uses the offscreen platform.
function(kolibra_test_suite name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS")
    if(NOT arg_FOLDERS)
        set(arg_FOLDERS .)
    endif()
    set(sources)
    foreach(folder ${arg_FOLDERS})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock kolibra_test_support)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE KOLIBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    kolibra_apply_warnings(${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300)
endfunction()
