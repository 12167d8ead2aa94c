include(GoogleTest)

# quillbox_add_test(<name> LABEL unit|gui|desktop|wayland|cloud SOURCES ... [LIBS ...] [RESOURCE_LOCK ...]
#                   [TIMEOUT <s>])
# unit tests run without a display, gui tests on the offscreen platform, desktop tests inside
# the headless desktop that scripts/test starts, wayland tests inside its Wayland session (mutter with
# Xwayland and the desktop portal: scripts/headless-desktop --wayland). Desktop tests that press keys,
# change the keyboard map or activate windows take the lock "desktop-input", so they never run alongside
# each other.
# cloud tests run without a display against the official Firebase emulators (their cloud suites are
# built with QUILLBOX_TEST_FIRESTORE_EMULATOR); each binary is one test, so the emulators start once
# for all of its cases. TIMEOUT raises the 120 s a unit, gui or desktop test may take (a desktop
# test that starts the emulators as well as the program).
# Besides one test per case, every binary runs whole as <name>.whole, its cases in one process in a
# random order (gtest prints the seed; --gtest_random_seed=<seed> replays it), labelled "whole" as
# well as with its label and with its lock: a case that leans on what another left behind, or leaves
# something behind, fails there. It may take the sum of its cases, so ten times the TIMEOUT, and it
# goes first, so that the longest run does not start last. A cloud binary runs whole and shuffled only.
function(quillbox_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;RESOURCE_LOCK" ${ARGN})
    if(NOT ARG_LABEL MATCHES "^(unit|gui|desktop|wayland|cloud)$")
        message(FATAL_ERROR "quillbox_add_test(${name}): LABEL must be unit, gui, desktop, wayland or cloud")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_LABEL STREQUAL "cloud")
        target_link_libraries(${name} PRIVATE quillbox_test_main_unit ${ARG_LIBS})
        target_compile_definitions(${name} PRIVATE QUILLBOX_TEST_FIRESTORE_EMULATOR)
        add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
        set_tests_properties(${name} PROPERTIES LABELS cloud TIMEOUT 900)
        return()
    endif()
    if(ARG_LABEL STREQUAL "wayland")
        target_link_libraries(${name} PRIVATE quillbox_test_main_desktop)
    else()
        target_link_libraries(${name} PRIVATE quillbox_test_main_${ARG_LABEL})
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # Screenshot tests write their PNGs here for reviewers.
    target_compile_definitions(${name} PRIVATE QUILLBOX_SCREENSHOT_DIR="${PROJECT_SOURCE_DIR}/build/screenshots")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set(properties LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ${properties})
    add_test(NAME ${name}.whole COMMAND ${name} --gtest_shuffle)
    set_tests_properties(${name}.whole PROPERTIES ${properties})
    math(EXPR whole_timeout "${ARG_TIMEOUT} * 10")
    set_tests_properties(${name}.whole PROPERTIES LABELS "${ARG_LABEL};whole" TIMEOUT ${whole_timeout} COST 1000)
endfunction()
