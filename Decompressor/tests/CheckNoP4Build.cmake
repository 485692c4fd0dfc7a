# Fails when PROGRAM holds the P4 device, the P4 rasterizer build or the
# processor-path device factory.
execute_process(COMMAND nm -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]*(SoftDeviceP4|RasterizerBuild<(\\(CpuPath\\))?2>|CreateSoftDevice)[^\n]*"
       found "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "P4 build or device factory linked in:\n${lines}")
endif()
string(FIND "${symbols}" "RasterizerBuild<1>" p3)
if(p3 EQUAL -1)
  message(FATAL_ERROR "no P3 rasterizer in ${PROGRAM}: the check looks at the wrong program")
endif()
