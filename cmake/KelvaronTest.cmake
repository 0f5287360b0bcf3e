include(GoogleTest)

# Under the sanitizers allocations are traced by frame pointers, which Debian's libraries do not
# keep: the programs that play videos trace them through every frame instead, as the one leak
# of Qt they meet (tests/sanitizers/lsan.supp) shows only in whole stacks. It costs them some
# three times the time, which the rest of the suite is spared.
set(KELVARON_WHOLE_STACK_TESTS attachments_ui_tests)
set(KELVARON_WHOLE_STACKS "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0:malloc_context_size=40")

# kelvaron_add_test(NAME <target> LABEL unit|integration|ui SOURCES ... LIBS ...)
# Registers a GoogleTest binary with CTest under a label, with the headless
# environment every test needs; tests are discovered when CTest runs, not at build time.
function(kelvaron_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE kelvaron_compile_settings kelvaron_test_support ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(TARGET kelvaron_test_pch)
    target_precompile_headers(${T_NAME} REUSE_FROM kelvaron_test_pch)
    # A test program's moc file is all but empty (its files include their own): loading the
    # precompiled header would cost it more than the rest of it.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # Web pages, PDFs, QR codes and videos need the app's modules, which the tests find in the
  # programs' folder.
  get_property(modules GLOBAL PROPERTY KELVARON_MODULES)
  if(modules)
    add_dependencies(${T_NAME} ${modules})
  endif()
  math(EXPR timeout "120 * ${KELVARON_TEST_TIMEOUT_FACTOR}")
  set(sanitizer_stacks "")
  if(KELVARON_SANITIZE AND T_NAME IN_LIST KELVARON_WHOLE_STACK_TESTS)
    set(sanitizer_stacks ENVIRONMENT_MODIFICATION "${KELVARON_WHOLE_STACKS}")
  endif()
  # Each property takes one value: the discovered tests' properties reach set_tests_properties
  # as a flat list, so a list in a value would pair every later name with the wrong value (a
  # second variable here once took the time limit's place). The offscreen platform is the test
  # programs' own default (TestMain).
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL}
               ENVIRONMENT "KELVARON_TESTSITE_DATA=${PROJECT_SOURCE_DIR}/testsite/data"
               TIMEOUT ${timeout}
               ${sanitizer_stacks})
endfunction()
