# quillbox_add_translations(<target> OUTPUT_DIR <dir> SOURCES <file.ts> ...)
# Compiles each translation source to <dir>/<name>.qm; the target builds them all.
find_program(QUILLBOX_LRELEASE NAMES lrelease lrelease-qt6 HINTS /usr/lib/qt6/bin REQUIRED)

function(quillbox_add_translations target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES" ${ARGN})
    set(outputs)
    foreach(source ${ARG_SOURCES})
        get_filename_component(name "${source}" NAME_WE)
        get_filename_component(absolute "${source}" ABSOLUTE)
        set(output "${ARG_OUTPUT_DIR}/${name}.qm")
        add_custom_command(OUTPUT "${output}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${ARG_OUTPUT_DIR}"
            COMMAND "${QUILLBOX_LRELEASE}" -silent "${absolute}" -qm "${output}"
            DEPENDS "${absolute}"
            COMMENT "Compiling ${name}.ts")
        list(APPEND outputs "${output}")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
