# add_tavo_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# One Qt Test executable per class under test, run headless.
function(add_tavo_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    qt_add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test tavo_testsupport ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAVO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/fixtures;TAVO_BUILD_DIR=${CMAKE_BINARY_DIR}"
        TIMEOUT 300)
endfunction()

# add_tavo_x11_test(NAME name TARGET test_target ARGS function ...)
# Runs test functions of a suite once more on a real X display without a window manager
# (Xvfb), where nothing but the program itself places its windows or hands out the keyboard.
function(add_tavo_x11_test)
    cmake_parse_arguments(T "" "NAME;TARGET" "ARGS" ${ARGN})
    find_program(XVFB_RUN xvfb-run)
    if(NOT XVFB_RUN)
        return()
    endif()
    add_test(NAME ${T_NAME} COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24 -nolisten tcp"
             $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;TAVO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/fixtures;TAVO_BUILD_DIR=${CMAKE_BINARY_DIR}"
        TIMEOUT 300)
endfunction()
