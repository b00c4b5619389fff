# Runs one conformance program and compares its standard output with the expected text,
# byte for byte. The program runs in an empty folder of its own (files it writes stay there
# for a look after a failure). Called by the tests qv_conformance_tests registers:
#   cmake -DQUORVANESCRIPT=... -DPROGRAM=x.pas -DEXPECTED=x.out -DWORKDIR=... -P run_case.cmake
foreach(var QUORVANESCRIPT PROGRAM EXPECTED WORKDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake: ${var} not set")
  endif()
endforeach()
if(NOT EXISTS ${EXPECTED})
  message(FATAL_ERROR "no expected output ${EXPECTED} (scripts/conformance-expected.sh makes it)")
endif()

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${QUORVANESCRIPT} run ${PROGRAM}
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE rc)
file(READ ${EXPECTED} expected)

if(NOT rc STREQUAL "0" OR NOT actual STREQUAL expected)
  # printed through programs, not message(), which would rewrap the lines
  file(WRITE ${WORKDIR}/actual.out "${actual}")
  file(WRITE ${WORKDIR}/stderr.txt "${errors}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "exit code ${rc}; standard error:")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${WORKDIR}/stderr.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "differences (- expected, + printed):")
  execute_process(COMMAND diff -u --label expected --label printed ${EXPECTED}
    ${WORKDIR}/actual.out)
  message(FATAL_ERROR "${PROGRAM}: output differs from ${EXPECTED}")
endif()
