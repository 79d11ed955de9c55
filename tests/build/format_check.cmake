# Fails when a C++ source of the tree is not as clang-format (Debian's, with
# the .clang-format at the top) writes it, and names the places.
#   cmake -DSOURCE_DIR=<top of the tree> -P format_check.cmake
find_program(CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
set(sources)
foreach(folder src tests tools bench fuzz)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND sources ${found})
endforeach()
list(SORT sources)
execute_process(
  COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
list(LENGTH sources count)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "not formatted (run clang-format -i on these files):\n${output}")
endif()
message(STATUS "${count} sources formatted")
