# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the program's floors include one way only: a file under src/<floor>/ may include
# headers of its own floor and of the floors below it, never of a floor above. The core floor
# must not include Qt at all.
#
#   cmake -DSOURCE_DIR=<src folder> -P include_floors.cmake
cmake_minimum_required(VERSION 3.25)

set(floors core system platform widgets ui app)
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" floor "${source}")
  list(FIND floors "${floor}" level)
  if(level EQUAL -1)
    list(APPEND faults "${source}: lies in no floor")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/")
      list(FIND floors "${CMAKE_MATCH_1}" included)
      if(included GREATER level)
        list(APPEND faults "${source}: includes the higher floor ${CMAKE_MATCH_1} (${line})")
      endif()
    endif()
    if(floor STREQUAL "core" AND line MATCHES "#[ \t]*include[ \t]*<Q")
      list(APPEND faults "${source}: the core includes Qt (${line})")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "Includes that run against the floors:\n${report}")
endif()
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "No sources under ${SOURCE_DIR}")
endif()
message(STATUS "${count} files include only their own floor and the floors below")
