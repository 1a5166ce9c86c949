# Runs one expected-output case: makes its picture, converts it with the options listed in the
# case's "options" file, and holds every expected file of the case against the one written.
# The report's first line holds the picture's full path, which differs from machine to machine:
# the expected report writes it as @PICTURE@.
#   cmake -DQUORVEL=... -DMAKE_CASES=... -DCASE_DIR=... -DWORK_DIR=... -P run_case.cmake

get_filename_component(Name "${CASE_DIR}" NAME)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(Picture "${WORK_DIR}/${Name}.bmp")

execute_process(COMMAND "${MAKE_CASES}" "${Name}" "${Picture}" RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "making the picture of ${Name} failed: ${Status}")
endif()

set(Options "")
if(EXISTS "${CASE_DIR}/options")
  file(STRINGS "${CASE_DIR}/options" Lines)
  foreach(Line IN LISTS Lines)
    separate_arguments(Words UNIX_COMMAND "${Line}")
    list(APPEND Options ${Words})
  endforeach()
endif()

execute_process(COMMAND "${QUORVEL}" convert ${Options} "${Picture}"
                RESULT_VARIABLE Status OUTPUT_VARIABLE Out ERROR_VARIABLE Err)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "quorvel convert ${Options} exited with ${Status}:\n${Err}")
endif()

file(GLOB Expected "${CASE_DIR}/${Name}.*")
if(NOT Expected)
  message(FATAL_ERROR "case ${Name} has no expected files")
endif()
set(Failed "")
foreach(File IN LISTS Expected)
  get_filename_component(FileName "${File}" NAME)
  set(Written "${WORK_DIR}/${FileName}")
  if(NOT EXISTS "${Written}")
    list(APPEND Failed "${FileName} (not written)")
  elseif(FileName MATCHES "\\.txt$")
    file(READ "${File}" Want)
    string(REPLACE "@PICTURE@" "${Picture}" Want "${Want}")
    file(READ "${Written}" Got)
    if(NOT Got STREQUAL Want)
      list(APPEND Failed "${FileName}")
    endif()
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${File}" "${Written}"
                    RESULT_VARIABLE Differs)
    if(NOT Differs EQUAL 0)
      list(APPEND Failed "${FileName}")
    endif()
  endif()
endforeach()
if(Failed)
  message(FATAL_ERROR "case ${Name}: differs from the expected files: ${Failed}\n"
                      "(the files written are in ${WORK_DIR})")
endif()
