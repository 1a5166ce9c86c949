# quorvel-windows-zip: build/quorvel-windows-x86_64.zip, the programs with the README and the
# licences of the libraries linked into them (put beside them by scripts/windows-libraries and,
# for the window's Qt, scripts/windows-qt).
set(package_dir ${CMAKE_BINARY_DIR}/package/quorvel)
set(package_zip ${CMAKE_BINARY_DIR}/quorvel-windows-x86_64.zip)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
file(GLOB licences ${QUORVEL_WINDOWS_PREFIX}/licences/*.txt)
set(programs quorvel)
if(TARGET quorvel-creator)
  list(APPEND programs quorvel-creator)
  file(GLOB qt_licences ${QUORVEL_WINDOWS_QT}/licences/*.txt)
  list(APPEND licences ${qt_licences})
endif()
list(TRANSFORM programs REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE program_files)
add_custom_command(
  OUTPUT ${package_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${package_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}/licences
  COMMAND ${CMAKE_COMMAND} -E copy ${program_files} ${PROJECT_SOURCE_DIR}/README.md ${package_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${licences} ${package_dir}/licences
  COMMAND ${CMAKE_COMMAND} -E rm -f ${package_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${package_zip} --format=zip quorvel
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  DEPENDS ${programs} ${PROJECT_SOURCE_DIR}/README.md ${licences}
  VERBATIM)
add_custom_target(quorvel-windows-zip ALL DEPENDS ${package_zip})
