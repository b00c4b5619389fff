# The conformance programs: tests/script/conformance/<group>/<name>.pas, each with <name>.out,
# the exact standard output `quorvanescript run` must print for it.
#
# qv_conformance_tests(<prefix> [ENVIRONMENT <VAR=value>...])
#   registers one CTest test per program, named <prefix>.<group>.<name>. The tests inherit
#   the environment of ctest; ENVIRONMENT adds variables, so the same set can be registered
#   again under another prefix for a configuration that changes the interpreter's behaviour.
set(QV_CONFORMANCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(qv_conformance_tests prefix)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  file(GLOB programs CONFIGURE_DEPENDS ${QV_CONFORMANCE_DIR}/*/*.pas)
  foreach(program IN LISTS programs)
    get_filename_component(name ${program} NAME_WE)
    get_filename_component(dir ${program} DIRECTORY)
    get_filename_component(group ${dir} NAME)
    set(test ${prefix}.${group}.${name})
    add_test(NAME ${test}
      COMMAND ${CMAKE_COMMAND}
        -DQUORVANESCRIPT=$<TARGET_FILE:quorvanescript>
        -DPROGRAM=${program}
        -DEXPECTED=${dir}/${name}.out
        -DWORKDIR=${CMAKE_BINARY_DIR}/conformance/${prefix}/${group}/${name}
        -P ${QV_CONFORMANCE_DIR}/run_case.cmake)
    set_tests_properties(${test} PROPERTIES LABELS conformance TIMEOUT 60)
    if(ARG_ENVIRONMENT)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
  endforeach()
endfunction()
