# cmake -DSOURCE_DIR=<folder holding README.md and one sub-folder per library> -P check_layering.cmake
#
# Holds every library folder to the table of README.md: its sources and tests include headers
# only of its own folder and of the folders listed beside it under "Uses", and its
# CMakeLists.txt links only their libraries (quorvel_<folder>). "all of the above" means every
# folder listed before it. Fails naming each include or link that points elsewhere.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

file(STRINGS "${SOURCE_DIR}/README.md" Lines REGEX "^\\| `[a-z_]+/` \\|")
set(Folders "")
foreach(Line IN LISTS Lines)
  string(REGEX MATCH "^\\| `([a-z_]+)/` \\|" Ignored "${Line}")
  set(Folder "${CMAKE_MATCH_1}")
  # The last cell of the row.
  string(REGEX REPLACE "^.*\\|([^|]*)\\|[ ]*$" "\\1" UsesText "${Line}")
  set(Uses "")
  if(UsesText MATCHES "all of the above")
    set(Uses ${Folders})
  else()
    string(REGEX MATCHALL "[a-z_]+" Words "${UsesText}")
    foreach(Word IN LISTS Words)
      if(Word IN_LIST Folders)
        list(APPEND Uses ${Word})
      endif()
    endforeach()
  endif()
  set(Uses_${Folder} ${Uses})
  list(APPEND Folders ${Folder})
endforeach()

if(NOT Folders)
  message(FATAL_ERROR "${SOURCE_DIR}/README.md: no table of folders found")
endif()

set(Problems "")
foreach(Folder IN LISTS Folders)
  set(Allowed ${Folder} ${Uses_${Folder}})
  file(GLOB Sources "${SOURCE_DIR}/${Folder}/*.cpp" "${SOURCE_DIR}/${Folder}/*.h")
  foreach(Source IN LISTS Sources)
    file(STRINGS "${Source}" Includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(Include IN LISTS Includes)
      string(REGEX MATCH "\"([a-z_]+)/" Ignored "${Include}")
      set(Used "${CMAKE_MATCH_1}")
      if(Used IN_LIST Folders AND NOT Used IN_LIST Allowed)
        file(RELATIVE_PATH Name "${SOURCE_DIR}" "${Source}")
        list(APPEND Problems "${Name} includes ${Used}/, which ${Folder}/ may not use")
      endif()
    endforeach()
  endforeach()
  if(EXISTS "${SOURCE_DIR}/${Folder}/CMakeLists.txt")
    file(READ "${SOURCE_DIR}/${Folder}/CMakeLists.txt" Text)
    string(REGEX MATCHALL "quorvel_[a-z_]+" Libraries "${Text}")
    foreach(Library IN LISTS Libraries)
      string(REGEX REPLACE "^quorvel_" "" Used "${Library}")
      # Test targets are named quorvel_<folder>_<test>; only library names are links.
      if(Used IN_LIST Folders AND NOT Used IN_LIST Allowed)
        list(APPEND Problems "${Folder}/CMakeLists.txt links ${Library}, which ${Folder}/ may not use")
      endif()
    endforeach()
  endif()
endforeach()

if(Problems)
  list(JOIN Problems "\n" Text)
  message(FATAL_ERROR "Layering broken:\n${Text}")
endif()
list(LENGTH Folders Count)
message(STATUS "${Count} folders follow the table")
