# Shared helpers for the project's targets: warnings per target and one way to add tests.

function(agentmon_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
    if(AGENTMON_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# agentmon_library(name STATIC|OBJECT|INTERFACE sources...): one folder's library
# (or a piece of one), seen by its users from the top of the tree, as in
# #include "mib/MibConfig.h".
function(agentmon_library name kind)
    add_library(${name} ${kind} ${ARGN})
    if(kind STREQUAL "INTERFACE")
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    else()
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        agentmon_warnings(${name})
    endif()
endfunction()

# agentmon_add_test(NAME n SOURCES ... LIBS ... LABELS ... [QT] [TIMEOUT s] [ENV k=v ...])
# GoogleTest executables are registered case by case; QT ones (QtTest) as one test.
# Every test program links the loopback guard (platform/winsnmp/LoopbackGuard.cpp),
# so that it cannot send a packet off this machine, run by ctest or by hand.
# GoogleTest programs take no ENV: gtest_discover_tests cannot pass an
# environment of more than one variable.
function(agentmon_add_test)
    cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE platform_winsnmp_loopback_guard)
    agentmon_warnings(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE test_home test_support)
    # What the program reports as its version (CMakeLists.txt's project()).
    target_compile_definitions(${T_NAME} PRIVATE AGENTMON_VERSION="${PROJECT_VERSION}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(env "QT_QPA_PLATFORM=offscreen" ${T_ENV})
    if(T_QT)
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
            ENVIRONMENT "${env}")
    else()
        if(T_ENV)
            message(FATAL_ERROR "${T_NAME}: a GoogleTest program takes no ENV (see above)")
        endif()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
        include(GoogleTest)
        gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
    endif()
endfunction()
