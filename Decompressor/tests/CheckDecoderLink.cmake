# Fails when PROGRAM holds code the decompressor must not: the P4 device, the
# P4 rasterizer build, the processor-path factory and detection with its SSE2
# test, the expression file reader and its .ev names, the JPEG file loader.
# With NO_FILE_CALLS, any call that opens a file fails it too, by name, by
# descriptor, as a folder, as a library or as a C++ file stream: the driver
# module reads nothing but what its host hands it. Every offending symbol is
# listed.
execute_process(COMMAND nm -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
string(FIND "${symbols}" "RasterizerBuild<1>" p3)
if(p3 EQUAL -1)
  message(FATAL_ERROR "no P3 rasterizer in ${PROGRAM}: the check looks at the wrong program")
endif()

set(refused "SoftDeviceP4|RasterizerBuild<(\\(CpuPath\\))?2>|CreateSoftDevice|DetectCpuPath"
            "CpuRunsSse2|ReadExpression|ExpressionFileName|LoadJpegFile")
list(JOIN refused "|" refused)
string(REGEX MATCHALL "[^\n]*(${refused})[^\n]*" found "${symbols}")
if(NO_FILE_CALLS)
  # Undefined references, with or without a version, in every spelling the C
  # library offers for opening a file, a folder or a library.
  set(opens "fopen|freopen|fdopen|open|openat|creat|opendir|fdopendir|dlopen|dlmopen")
  string(REGEX MATCHALL " +U (__)?(${opens})(64)?(_2)?(@[^\n]*)?\n" calls "${symbols}\n")
  list(APPEND found ${calls})
  # The C++ file streams, whether the module calls them or holds their code.
  string(REGEX MATCHALL "[^\n]*std::basic_(filebuf|ifstream|ofstream|fstream)<[^\n]*" streams
         "${symbols}")
  list(APPEND found ${streams})
endif()
if(found)
  # Indented, so that the message keeps each line whole.
  list(TRANSFORM found STRIP)
  list(TRANSFORM found PREPEND "  ")
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "${PROGRAM} links what the decompressor must not hold:\n${lines}")
endif()
