# Runs a check of the source tree (layers, queue labels) over a tree with
# known faults and compares what it reports, so that a check which stops
# seeing faults fails too.
# cmake -DCHECK=<the check> -DTREE=<folder> -DEXPECTED=<file> -P ExpectedFaults.cmake
execute_process(COMMAND "${CHECK}" "${TREE}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(READ "${EXPECTED}" expected)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "${CHECK} exited with ${status}, not 1, on a tree with faults\n${output}${errors}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "${CHECK} reported\n${output}\ninstead of\n${expected}")
endif()
