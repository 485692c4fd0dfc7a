# Runs CheckDecoderLink.cmake (CHECK) with NO_FILE_CALLS on FIXTURE, a module
# that links every refused name and opens files by fopen, open, openat,
# fdopen, opendir, dlopen and C++ file streams: the check must fail and name
# each of them.
execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${FIXTURE} -DNO_FILE_CALLS=ON -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed ${FIXTURE}")
endif()
# Each as the check lists it: a symbol of the module, or an undefined call
# with or without its version.
set(expected " DetectCpuPath\\(" " CpuRunsSse2\\(" " ReadExpressionFile\\(" " ExpressionFileName\\("
             "::kExpressionFileNames\n" " LoadJpegFile\\(" " SoftDeviceP4::" " CreateSoftDevice\\("
             "U fopen(@[^\n]*)?\n" "U open(@[^\n]*)?\n" "U openat(@[^\n]*)?\n"
             "U fdopen(@[^\n]*)?\n" "U opendir(@[^\n]*)?\n" "U dlopen(@[^\n]*)?\n"
             "std::basic_ifstream<" "std::basic_ofstream<")
foreach(pattern ${expected})
  string(REGEX MATCH "${pattern}" seen "${output}\n")
  if(NOT seen)
    message(FATAL_ERROR "the check does not name ${pattern}:\n${output}")
  endif()
endforeach()
