# Shared compile settings for every target of the project.
include(GenerateExportHeader)

if(TKW_SANITIZE)
  add_compile_options(-fsanitize=${TKW_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${TKW_SANITIZE})
endif()

# Strict Qt: no implicit conversions between bytes and text, no keywords, no foreach.
function(tkw_apply_defaults target)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS QT_NO_FOREACH
    QT_MESSAGELOGCONTEXT QT_STRICT_ITERATORS)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Wcast-qual)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    # g++ 12 reports QSharedPointer's own reference counting as a use after free (a known false positive)
    target_compile_options(${target} PRIVATE -Wno-use-after-free)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Qt 5's QSKIP(statement, ...) has a variadic part that every caller leaves empty, which clang's
    # -Wpedantic reports in each test that skips
    target_compile_options(${target} PRIVATE -Wno-gnu-zero-variadic-macro-arguments)
  endif()
  if(TKW_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Every shared library links with --no-undefined: a symbol it uses but neither defines nor links is a
# link error here, not a load failure in the host. Clang links its sanitizer and fuzzer runtimes into
# programs only, so a sanitized or fuzzing clang build leaves those symbols open in libraries and
# cannot use the flag.
function(tkw_link_no_undefined target)
  if(NOT ((TKW_SANITIZE OR TKW_BUILD_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# The sources are globbed. When the list changes (a file added or removed), moc must look at the
# headers again, which its step does not notice by itself in an existing build folder: dropping its
# timestamp makes it run.
function(tkw_refresh_moc target sources)
  string(REPLACE ";" "\n" source_list "${sources}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old_list "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL source_list)
    file(WRITE ${list_file} "${source_list}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# A shared library of the project with its generated export header (<name>_export.h, MACRO <NAME>_EXPORT).
function(tkw_add_shared_library target)
  cmake_parse_arguments(ARG "" "EXPORT_NAME" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  tkw_apply_defaults(${target})
  tkw_link_no_undefined(${target})
  generate_export_header(${target}
    BASE_NAME ${ARG_EXPORT_NAME}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/include/${target}_export.h)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/include>)
  tkw_refresh_moc(${target} "${ARG_SOURCES}")
endfunction()

# One QtTest program registered with CTest.
function(tkw_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tkw_apply_defaults(${name})
  target_link_libraries(${name} PRIVATE Qt5::Core Qt5::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE TKW_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  # The area label (ctest -L engine) follows the test's folder under tests/auto; a folder of a new area
  # is its own label. It is appended when the folder's CMakeLists.txt is done, so that a label set there
  # afterwards (thread) does not replace it.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests/auto ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  if(folder MATCHES "^(kds_.*|vnocommon)$")
    set(label engine)
  elseif(folder MATCHES "^prx_")
    set(label framework)
  elseif(folder MATCHES "^bid_")
    set(label bid)
  elseif(folder MATCHES "^(job_.*|ht_job|ht_apply)$")
    set(label job)
  elseif(folder MATCHES "^(conversion_.*|wizard_config)$")
    set(label conversion)
  elseif(folder MATCHES "^upgrade_")
    set(label upgrade)
  elseif(folder MATCHES "^(host|frame)$")
    set(label host)
  else()
    set(label ${folder})
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL set_property TEST [[${name}]] APPEND PROPERTY LABELS [[${label}]])")
endfunction()

include(TkwLayers)
