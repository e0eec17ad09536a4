# Plug-in libraries: MODULE libraries beside the executable (and, installed, in the package's
# own library directory) that the executable loads only when it needs them. Each exports
# nothing but its entry function; the static libraries in it stay its own.
function(farnglocke_plugin target file source)
  add_library(${target} MODULE ${source})
  target_link_libraries(${target} PRIVATE ${ARGN} farnglocke_warnings)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  # Every library it needs named (the sanitizers' runtimes come with the executable).
  if(NOT FARNGLOCKE_SANITIZE AND NOT FARNGLOCKE_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file} SUFFIX ".so"
                        CXX_VISIBILITY_PRESET hidden LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY FARNGLOCKE_PLUGINS ${target})
endfunction()
