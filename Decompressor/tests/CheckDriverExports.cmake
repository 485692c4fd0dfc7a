# Fails unless the dynamic symbol table of MODULE defines DriverProc and
# nothing else.
execute_process(COMMAND nm -D --defined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${symbols}")
string(REPLACE "\n" "" names "${names}")
if(NOT names STREQUAL "DriverProc")
  message(FATAL_ERROR "${MODULE} exports: ${names}")
endif()
