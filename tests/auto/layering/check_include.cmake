# Compiles `#include "${HEADER}"` with the include folders INCLUDES ("|"-separated) and checks that the
# header is found (EXPECT=found: the line compiles) or missing (EXPECT=missing: the compiler names it
# as not found; any other error fails the check).
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags -std=c++17 -fsyntax-only -fPIC)
foreach(dir IN LISTS dirs)
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/probe.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} ${flags} ${WORK_DIR}/probe.cpp
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "found")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile here:\n${output}")
  endif()
elseif(EXPECT STREQUAL "missing")
  # g++ says "<header>: No such file or directory", clang "'<header>' file not found"
  string(FIND "${output}" "${HEADER}: No such file" at)
  if(at EQUAL -1)
    string(FIND "${output}" "'${HEADER}' file not found" at)
  endif()
  if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${HEADER} should not be reachable here:\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be found or missing, not '${EXPECT}'")
endif()
