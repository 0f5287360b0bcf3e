# One place for the settings every target of the project compiles with.
add_library(kelvaron_compile_settings INTERFACE)
target_compile_features(kelvaron_compile_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(kelvaron_compile_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
target_compile_definitions(kelvaron_compile_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_TO_ASCII
  QT_NO_FOREACH
  QT_NO_CONTEXTLESS_CONNECT
  QT_DISABLE_DEPRECATED_UP_TO=0x060000)

# The sanitized build (scripts/test --sanitize, in build-sanitize/): every library, program and
# test under the address and undefined-behaviour sanitizers. Undefined behaviour ends the
# program at its first report, so none can scroll by in a passing test's output.
option(KELVARON_SANITIZE "Build everything with the address and undefined-behaviour sanitizers" OFF)
if(KELVARON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers make a program some three times slower; the tests' time limits grow with it.
  set(KELVARON_TEST_TIMEOUT_FACTOR 3)
else()
  set(KELVARON_TEST_TIMEOUT_FACTOR 1)
endif()

# Debug information goes beside each object (.dwo) rather than through every link, which would
# otherwise copy it into each program and library.
option(KELVARON_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ON)
if(KELVARON_SPLIT_DWARF)
  string(APPEND CMAKE_CXX_FLAGS_DEBUG " -gsplit-dwarf")
endif()
# lld links the test programs several times faster than GNU ld. A Release app linked by GNU ld
# maps about 1 MiB less at start (measured with bench/startup), and it links only a few times.
find_program(KELVARON_LLD ld.lld)
option(KELVARON_USE_LLD "Link with lld where it is installed" ${kelvaron_not_release})
if(KELVARON_USE_LLD AND KELVARON_LLD)
  add_link_options(-fuse-ld=lld)
else()
  # Relative relocations packed into a bitmap (DT_RELR, glibc 2.36): the statically linked
  # app's relocation table shrinks from about 435 KiB to 200, and with it the pages the
  # loader reads and keeps resident before main (about 0.3 MiB, measured with bench/startup).
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KELVARON_HAS_PACKED_RELOCS)
  if(KELVARON_HAS_PACKED_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()

# Unity builds: each target's sources are compiled in batches, one compiler run a batch, so the
# Qt, JSON and test framework headers and their templates are read once a batch rather than once
# a file. Turn it off for quick rebuilds of a single file while working on it.
option(KELVARON_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(KELVARON_UNITY_BATCH_SIZE 12 CACHE STRING "Sources compiled together in one batch of a unity build")
# The batch files are our own rather than CMake's: CMake's include their sources by absolute
# path, so a batch differs in every clone and the compiler cache must preprocess it before it
# can tell it has the object. Ours include them by a path relative to the batch, which is the
# same in every clone, and the cache finds the object from the file itself. Like CMake's, they
# leave out the sources that carry compile settings of their own.
function(kelvaron_batch_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir ${binary_dir}/${target}.batches)
  set(batch "")
  set(batched "")
  set(count 0)
  set(index 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
    if(in_build)
      continue()
    endif()
    get_source_file_property(own_settings ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(own_options ${path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(own_flags ${path} TARGET_DIRECTORY ${target} COMPILE_FLAGS)
    get_source_file_property(own_includes ${path} TARGET_DIRECTORY ${target} INCLUDE_DIRECTORIES)
    get_source_file_property(skipped ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(own_settings OR own_options OR own_flags OR own_includes OR skipped)
      continue()
    endif()
    file(RELATIVE_PATH relative ${batch_dir} ${path})
    string(APPEND batch "#include \"${relative}\"\n")
    list(APPEND batched ${path})
    math(EXPR count "${count} + 1")
    if(count EQUAL KELVARON_UNITY_BATCH_SIZE)
      file(CONFIGURE OUTPUT ${batch_dir}/batch_${index}.cpp CONTENT "${batch}" @ONLY)
      target_sources(${target} PRIVATE ${batch_dir}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${batch_dir}/batch_${index}.cpp CONTENT "${batch}" @ONLY)
    target_sources(${target} PRIVATE ${batch_dir}/batch_${index}.cpp)
  endif()
  if(batched)
    # Still the target's sources for moc, uic and editors, but compiled only through a batch.
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
endfunction()
# Every target of a folder and of the folders below it.
function(kelvaron_batch_folder folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    kelvaron_batch_target(${target})
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(below ${folders})
    kelvaron_batch_folder(${below})
  endforeach()
endfunction()
if(KELVARON_UNITY_BUILD)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kelvaron_batch_folder ${PROJECT_SOURCE_DIR})
endif()
# __FILE__ (in Q_ASSERT and assert) written relative to the checkout names the same file in
# every clone, so it keeps no object out of another clone's compiler cache.
target_compile_options(kelvaron_compile_settings INTERFACE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Precompiled headers of the headers almost every file of a kind includes: the Qt core ones
# for every layer, Qt Widgets and Gui for the visual layers, the test frameworks for the tests.
set(KELVARON_PCH_HEADERS <QObject> <QString> <QByteArray> <QList> <QHash> <QUrl> <QVariant>
    <QPointer> <functional> <memory> <optional> <vector> <string>)
set(KELVARON_UI_PCH_HEADERS ${KELVARON_PCH_HEADERS} <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout>
    <QPushButton> <QToolButton> <QLineEdit> <QPainter> <QPainterPath> <QEvent> <QMouseEvent>
    <QKeyEvent> <QColor> <QImage> <QPixmap> <QApplication> <QTimer> <QDateTime> <QStringList>
    <QLoggingCategory> <algorithm>)
option(KELVARON_USE_PCH "Use precompiled headers" ON)
# kelvaron_use_pch(<target> [UI]): UI adds the widget headers.
function(kelvaron_use_pch target)
  if(KELVARON_USE_PCH)
    if("UI" IN_LIST ARGN)
      target_precompile_headers(${target} PRIVATE ${KELVARON_UI_PCH_HEADERS})
    else()
      target_precompile_headers(${target} PRIVATE ${KELVARON_PCH_HEADERS})
    endif()
  endif()
endfunction()
