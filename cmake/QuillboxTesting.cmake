include(GoogleTest)

# quillbox_add_test(<name> LABEL unit|gui|desktop SOURCES ... [LIBS ...])
# unit tests run without a display, gui tests on the offscreen platform, desktop tests inside
# the headless desktop that scripts/test starts.
function(quillbox_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL MATCHES "^(unit|gui|desktop)$")
        message(FATAL_ERROR "quillbox_add_test(${name}): LABEL must be unit, gui or desktop")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quillbox_test_main_${ARG_LABEL})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # Screenshot tests write their PNGs here for reviewers.
    target_compile_definitions(${name} PRIVATE QUILLBOX_SCREENSHOT_DIR="${PROJECT_SOURCE_DIR}/build/screenshots")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120)
endfunction()
