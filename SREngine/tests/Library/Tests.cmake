# The library's tests meet it as a client does: the header alone and the
# library, with the model set and waves written by a generator program.
# Included from the module folder, so that the tests run in its tests/ folder.
find_package(Threads REQUIRED)
set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
add_executable(srengine_make_tone_set ${tests_dir}/Library/make_tone_set.cpp)
target_include_directories(srengine_make_tone_set PRIVATE ${tests_dir} ${tests_dir}/Search)
target_link_libraries(srengine_make_tone_set PRIVATE SREngine)

# A sanitized library needs its runtimes loaded first into a Python client.
set(preload "")
if(PV_SANITIZE)
  foreach(runtime libasan.so libubsan.so)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND preload ${path})
  endforeach()
  list(JOIN preload ":" preload)
endif()

add_executable(srengine_Phonalyze_test ${tests_dir}/Library/Phonalyze_test.cpp)
target_include_directories(srengine_Phonalyze_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${tests_dir})
target_link_libraries(srengine_Phonalyze_test PRIVATE Phonalyze GTest::gtest GTest::gtest_main Threads::Threads)
target_compile_definitions(srengine_Phonalyze_test PRIVATE
    PV_TEST_DATA_DIR="${tests_dir}"
    PHONALYZE_LIBRARY="$<TARGET_FILE:Phonalyze>"
    MAKE_TONE_SET="$<TARGET_FILE:srengine_make_tone_set>"
    SANITIZER_PRELOAD="${preload}")
add_dependencies(srengine_Phonalyze_test srengine_make_tone_set)
pv_discover_tests(srengine_Phonalyze_test LABELS srengine)

# The exports from a second thread, built from the library's objects with
# every call of MemAlloc and MemFree passing through the test's wrappers.
add_executable(srengine_PhonalyzeThreads_test ${tests_dir}/Library/PhonalyzeThreads_test.cpp)
target_include_directories(srengine_PhonalyzeThreads_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${tests_dir})
target_link_libraries(srengine_PhonalyzeThreads_test PRIVATE PhonalyzeExports GTest::gtest GTest::gtest_main
    Threads::Threads)
target_link_options(srengine_PhonalyzeThreads_test PRIVATE -Wl,--wrap=_Z8MemAllocPKci -Wl,--wrap=_Z7MemFreePvPKc)
target_compile_definitions(srengine_PhonalyzeThreads_test PRIVATE
    MAKE_TONE_SET="$<TARGET_FILE:srengine_make_tone_set>")
add_dependencies(srengine_PhonalyzeThreads_test srengine_make_tone_set)
# threaded: the ThreadSanitizer stage runs it.
pv_discover_tests(srengine_PhonalyzeThreads_test LABELS srengine threaded)
