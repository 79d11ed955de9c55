# How the project's targets are declared.
#
# A folder under src/ holds one library, named qnd_<folder>. Headers are
# included by path (<text/linelist.h>), so that an include line tells which
# library a thing belongs to; every library puts src/ on the include path of
# itself and of whatever links it. Which library may include which is the
# link graph's business: the layer_check test reads every source's includes
# and fails on a header of a library that the including target does not
# link, and holds docs/architecture.md's floors against the same graph.
# A Qt-free library has no Qt header on its path at all.

# The warnings every target of the project is built with. QUENDLE_WERROR
# makes them errors (the test command turns it on).
add_library(qnd_warnings INTERFACE)
target_compile_options(qnd_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${QUENDLE_WERROR}>:-Werror>)

# quendle_library(<target>): <target>, made of the files of its folder under
# src/, is one of the program's libraries.
function(quendle_library target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  else()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE qnd_warnings)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUENDLE_LIBRARIES ${target})
endfunction()

# quendle_program(<target>): an executable of the project (the program, a
# tool, a test, a benchmark, a fuzz target) gets the project's warnings.
function(quendle_program target)
  target_link_libraries(${target} PRIVATE qnd_warnings)
  set_property(GLOBAL APPEND PROPERTY QUENDLE_PROGRAMS ${target})
endfunction()

# quendle_write_link_graph(<file>): writes, for the layer_check test, each
# library and program of the project with its folder, its own sources and
# its links, one item a line:
#   library <target> <folder under src/>    program <target>
#   source <target> <absolute path>
#   links <target> <links of its own>        (what it compiles against)
#   usage <target> <links it passes on>      (what its users compile against)
# Called last, once every target exists.
function(quendle_write_link_graph file)
  get_property(libraries GLOBAL PROPERTY QUENDLE_LIBRARIES)
  get_property(programs GLOBAL PROPERTY QUENDLE_PROGRAMS)
  set(lines)
  foreach(target IN LISTS libraries programs)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(type ${target} TYPE)
    if(target IN_LIST libraries)
      file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${dir})
      list(APPEND lines "library ${target} ${folder}")
    else()
      list(APPEND lines "program ${target}")
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      if(EXISTS ${path} AND path MATCHES "\\.(h|cpp)$")
        list(APPEND lines "source ${target} ${path}")
      endif()
    endforeach()
    set(own)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${target} LINK_LIBRARIES)
    endif()
    get_target_property(usage ${target} INTERFACE_LINK_LIBRARIES)
    # A private link of a static library reaches its users only at link time.
    list(FILTER usage EXCLUDE REGEX "^\\$<LINK_ONLY:")
    list(JOIN own " " own)
    list(JOIN usage " " usage)
    list(APPEND lines "links ${target} ${own}" "usage ${target} ${usage}")
  endforeach()
  # What the project's other helper targets (the tools' source text, the
  # tests' support) pass on, so that their users' reach is known too.
  foreach(helper qnd_sourcetext qnd_test_support)
    if(TARGET ${helper})
      get_target_property(usage ${helper} INTERFACE_LINK_LIBRARIES)
      list(FILTER usage EXCLUDE REGEX "^\\$<LINK_ONLY:")
      list(JOIN usage " " usage)
      list(APPEND lines "usage ${helper} ${usage}")
    endif()
  endforeach()
  list(JOIN lines "\n" content)
  file(WRITE ${file} "${content}\n")
endfunction()

# Fails the configure step when one of the given libraries links Qt, directly
# or through another library: the card data, the settings, the file code and
# the update stay plain C++.
function(quendle_require_qt_free)
  foreach(target IN LISTS ARGN)
    set(pending ${target})
    set(seen)
    while(pending)
      list(POP_FRONT pending current)
      if(current IN_LIST seen OR NOT TARGET ${current})
        continue()
      endif()
      list(APPEND seen ${current})
      if(current MATCHES "^Qt[0-9]*::")
        message(FATAL_ERROR "${target} must not depend on Qt, but it reaches ${current}")
      endif()
      get_target_property(type ${current} TYPE)
      set(links)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${current} LINK_LIBRARIES)
        if(direct)
          list(APPEND links ${direct})
        endif()
      endif()
      get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND links ${interface})
      endif()
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        list(APPEND pending ${link})
      endforeach()
    endwhile()
  endforeach()
endfunction()
