# kelo_add_test(NAME tst_x SOURCES a.cpp ... LIBS kelo_support ...)
# One QtTest executable per subject. Every test runs offscreen with a HOME and a temporary folder of its own,
# so nothing touches the real desktop or home folder and tests never share files. The messages locale is the C
# locale whatever the developer's is: the windows speak their designed Chinese unless a test says otherwise.
function(kelo_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(home ${CMAKE_BINARY_DIR}/testhome/${T_NAME})
    file(MAKE_DIRECTORY ${home})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};TMPDIR=${home};LANG=C.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")
endfunction()
