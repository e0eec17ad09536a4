# Program registration. A program folder under programs/ calls
#   farnglocke_program(NAME knusp SOURCES ... ENTRY knusp::run HEADER knusp/knusp.h [LIBS ...])
# which builds a library and records the program so that app/ can list it in the registry.
# ENTRY is a function `void(pc::Machine&)`. Programs are included by their folder under
# programs/ ("knusp/knusp.h"), the layers below by theirs from the project root.
function(farnglocke_program)
  cmake_parse_arguments(P "" "NAME;ENTRY;HEADER" "SOURCES;LIBS" ${ARGN})
  set(target prog_${P_NAME})
  add_library(${target} STATIC ${P_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/programs ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${P_LIBS} PRIVATE farnglocke_warnings)
  set_property(GLOBAL APPEND PROPERTY FARNGLOCKE_PROGRAM_NAMES ${P_NAME})
  set_property(GLOBAL APPEND PROPERTY FARNGLOCKE_PROGRAM_ENTRIES ${P_ENTRY})
  set_property(GLOBAL APPEND PROPERTY FARNGLOCKE_PROGRAM_HEADERS ${P_HEADER})
  set_property(GLOBAL APPEND PROPERTY FARNGLOCKE_PROGRAM_TARGETS ${target})
endfunction()

