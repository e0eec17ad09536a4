# Runs the layer check on a tree that breaks the rules: it must fail with exactly the
# expected lines.
execute_process(COMMAND python3 ${SCRIPT} ${TREE} RESULT_VARIABLE status OUTPUT_VARIABLE out)
file(READ ${EXPECT} expected)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the layers:\n${out}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "expected:\n${expected}\ngot:\n${out}")
endif()
