include(GoogleTest)

# quillbox_add_test(<name> LABEL unit|gui|desktop SOURCES ... [LIBS ...] [RESOURCE_LOCK ...])
# unit tests run without a display, gui tests on the offscreen platform, desktop tests inside
# the headless desktop that scripts/test starts. Desktop tests that press keys, change the keyboard
# map or activate windows take the lock "desktop-input", so they never run alongside each other.
function(quillbox_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;RESOURCE_LOCK" ${ARGN})
    if(NOT ARG_LABEL MATCHES "^(unit|gui|desktop)$")
        message(FATAL_ERROR "quillbox_add_test(${name}): LABEL must be unit, gui or desktop")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quillbox_test_main_${ARG_LABEL})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # Screenshot tests write their PNGs here for reviewers.
    target_compile_definitions(${name} PRIVATE QUILLBOX_SCREENSHOT_DIR="${PROJECT_SOURCE_DIR}/build/screenshots")
    set(properties LABELS ${ARG_LABEL} TIMEOUT 120)
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ${properties})
endfunction()
