# Helpers shared by the module folders.

# pv_module_library(<name> [SUBDIRS <folders>...] [DEPS <targets>...])
# A static library of every .cpp directly in the calling folder and in each of
# SUBDIRS. The folder and its SUBDIRS are its public include directories, so a
# header is named by its bare file name wherever it lives. A module without
# sources yet is an INTERFACE library, so dependants can name it from the start.
function(pv_module_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  set(sources)
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${dirs})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dirs})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Environment every test runs in: no display, no sound card.
set(PV_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    SDL_AUDIODRIVER=dummy
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
if(PV_TSAN)
  list(APPEND PV_TEST_ENV
      TSAN_OPTIONS=halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp)
endif()

# pv_discover_tests(<exe> LABELS <labels>... [ENV <NAME=value>...])
# Registers every test case of a GoogleTest program with CTest, with the labels
# and the environment PV_TEST_ENV plus ENV. gtest_discover_tests would flatten
# list-valued properties into separate words, so the properties are set by a
# small CTest script that runs once the discovered tests are loaded.
function(pv_discover_tests exe)
  cmake_parse_arguments(ARG "" "" "LABELS;ENV" ${ARGN})
  gtest_discover_tests(${exe}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
      TEST_LIST ${exe}_TESTS
      DISCOVERY_TIMEOUT 60)
  set(env ${PV_TEST_ENV} ${ARG_ENV})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake)
  file(WRITE ${script}
      "if(${exe}_TESTS)\n"
      "  set_tests_properties(\${${exe}_TESTS} PROPERTIES\n"
      "      LABELS \"${ARG_LABELS}\"\n"
      "      ENVIRONMENT \"${env}\")\n"
      "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# pv_module_tests(<label> [SUBDIRS <folders>...] LIBS <targets>... [DEFINES <NAME=value>...])
# One GoogleTest program per tests/*_test.cpp and tests/<sub>/*_test.cpp of the
# calling module, each test case registered with CTest under <label>. The
# tests/ folder is an include directory (shared test helpers live there) and
# the test's working directory, so fixtures can be named relative to it.
function(pv_module_tests label)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LIBS;DEFINES" ${ARGN})
  set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  file(GLOB tests CONFIGURE_DEPENDS ${tests_dir}/*_test.cpp)
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB found CONFIGURE_DEPENDS ${tests_dir}/${sub}/*_test.cpp)
    list(APPEND tests ${found})
  endforeach()
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${label}_${base})
    add_executable(${exe} ${src})
    target_include_directories(${exe} PRIVATE ${tests_dir})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
        PV_TEST_DATA_DIR="${tests_dir}"
        PV_BINARY_DIR="${CMAKE_BINARY_DIR}"
        ${ARG_DEFINES})
    pv_discover_tests(${exe} LABELS ${label})
  endforeach()
endfunction()
