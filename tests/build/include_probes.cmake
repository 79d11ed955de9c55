# Builds the include probes, sources that include a header of a library they
# do not link, and passes when each fails to compile because that header is
# not found, and for no other reason.
#   cmake -DBUILD_DIR=<build> -DPROBES=<target;header;...> -P include_probes.cmake
set(targets)
set(pending ${PROBES})
while(pending)
  list(POP_FRONT pending target header)
  list(APPEND targets ${target})
endwhile()
# -k 0: every probe is tried, not only the first to fail.
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets} -- -k 0
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "every include probe compiled:\n${output}")
endif()
set(pending ${PROBES})
set(failures)
while(pending)
  list(POP_FRONT pending target header)
  string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${header}")
  # g++ says "<header>: No such file or directory", clang "'<header>' file not found".
  if(NOT output MATCHES "${pattern}: No such file or directory"
     AND NOT output MATCHES "'${pattern}' file not found")
    list(APPEND failures "${target} (${header})")
  endif()
endwhile()
# A probe that fails for another reason would still match above; so the
# failing steps must be exactly the probes.
string(REGEX MATCHALL "FAILED: [^\n]*" failed "${output}")
list(LENGTH failed failedCount)
list(LENGTH targets probeCount)
if(failures OR NOT failedCount EQUAL probeCount)
  message(FATAL_ERROR "include probes that did not fail on their header: ${failures}\n"
                      "${failedCount} failed steps for ${probeCount} probes\n${output}")
endif()
message(STATUS "${probeCount} include probes failed on the header they must not see")
