# How the project's targets are declared.
#
# A folder under src/ holds one part of the program: one library, or a few
# small ones that belong together (a window, its drawing and its layout
# table). Headers are included by path (<text/linelist.h>), so that an
# include line tells where a thing lives. A library reaches the headers of
# exactly the libraries it links: each library has an include root of its own
# in the build tree, holding a link to each of its own headers and nothing
# else, and it passes that root on to what links it. Including a header of a
# library not linked fails to compile, even one from the same folder, and a
# Qt-free library has no Qt header on its path.

# The warnings every target of the project is built with. QUENDLE_WERROR
# makes them errors (the test command turns it on).
add_library(qnd_warnings INTERFACE)
target_compile_options(qnd_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${QUENDLE_WERROR}>:-Werror>)

# quendle_layer(<target> <folder>): <target> is a library made of files of
# src/<folder>; it and whatever links it include the headers it lists as
# <folder/...>, and no other header of the folder.
function(quendle_layer target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Made afresh at each configure, so a header that left the library is gone.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      get_filename_component(name ${source} NAME)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder}/${name} ${root}/${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PRIVATE qnd_warnings)
  endif()
endfunction()

# quendle_program(<target>): an executable of the project (the program, a
# tool, a test, a benchmark, a fuzz target) gets the project's warnings.
function(quendle_program target)
  target_link_libraries(${target} PRIVATE qnd_warnings)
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
