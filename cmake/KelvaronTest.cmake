include(GoogleTest)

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
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVARON_TESTSITE_DATA=${PROJECT_SOURCE_DIR}/testsite/data"
               TIMEOUT ${timeout})
endfunction()
