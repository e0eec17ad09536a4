# Runs a printing program without --printer: exactly one dated job file must come out,
# equal to EXPECT and plain text (no control bytes but line feeds and form feeds).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/dir)
file(COPY ${DEFAULT_LIST} DESTINATION ${WORK}/dir)
execute_process(
  COMMAND ${EXE} --frontend headless --dir ${WORK}/dir --script ${SCRIPT} ${PROGRAM}
  WORKING_DIRECTORY ${WORK}
  OUTPUT_QUIET
  ERROR_VARIABLE err
  RESULT_VARIABLE status
  TIMEOUT 100)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}\n${err}")
endif()
file(GLOB jobs ${WORK}/dir/DRUCK-*.txt)
list(LENGTH jobs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one print job file, found ${count}: ${jobs}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${jobs} ${EXPECT} RESULT_VARIABLE diff)
if(diff)
  execute_process(COMMAND diff -u ${EXPECT} ${jobs} OUTPUT_VARIABLE d)
  message(FATAL_ERROR "the print job differs from ${EXPECT}:\n${d}")
endif()
file(READ ${jobs} hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
foreach(byte ${bytes})
  if(byte MATCHES "^(0[0-9b]|0[d-f]|1[0-9a-f]|7f)$")
    message(FATAL_ERROR "the print job holds the control byte 0x${byte}")
  endif()
endforeach()
