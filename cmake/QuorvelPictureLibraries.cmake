# quorvel_png, quorvel_gif and quorvel_jpeg: the picture libraries as the core links them. A program that
# sets its QUORVEL_STATIC property gets the libraries' archives instead of their shared objects
# and can then be linked whole (-static): a conversion takes milliseconds, and starting a
# dynamically linked program (mapping and binding its libraries) took a good part of them.
# Only where the system has the archives and the build is not instrumented.
add_library(quorvel_png INTERFACE)
add_library(quorvel_gif INTERFACE)
add_library(quorvel_jpeg INTERFACE)
set(QUORVEL_STATIC_PROGRAMS OFF)
if(NOT WIN32 AND NOT APPLE AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_library(QUORVEL_PNG_ARCHIVE NAMES libpng16.a libpng.a)
  find_library(QUORVEL_GIF_ARCHIVE NAMES libgif.a)
  find_library(QUORVEL_Z_ARCHIVE NAMES libz.a)
  find_library(QUORVEL_JPEG_ARCHIVE NAMES libjpeg.a)
  if(QUORVEL_PNG_ARCHIVE AND QUORVEL_GIF_ARCHIVE AND QUORVEL_Z_ARCHIVE AND QUORVEL_JPEG_ARCHIVE)
    set(QUORVEL_STATIC_PROGRAMS ON)
  endif()
endif()
if(QUORVEL_STATIC_PROGRAMS)
  # Evaluated for the program being linked, not for the library that names it.
  set(static "$<BOOL:$<TARGET_PROPERTY:QUORVEL_STATIC>>")
  target_link_libraries(quorvel_png INTERFACE "$<$<NOT:${static}>:PNG::PNG>"
                        "$<${static}:${QUORVEL_PNG_ARCHIVE}>" "$<${static}:${QUORVEL_Z_ARCHIVE}>")
  target_link_libraries(quorvel_gif INTERFACE "$<$<NOT:${static}>:GIF::GIF>"
                        "$<${static}:${QUORVEL_GIF_ARCHIVE}>")
  target_link_libraries(quorvel_jpeg INTERFACE "$<$<NOT:${static}>:JPEG::JPEG>"
                        "$<${static}:${QUORVEL_JPEG_ARCHIVE}>")
  # The headers, whichever is linked.
  target_include_directories(quorvel_png INTERFACE ${PNG_INCLUDE_DIRS})
  target_include_directories(quorvel_gif INTERFACE ${GIF_INCLUDE_DIRS})
  target_include_directories(quorvel_jpeg INTERFACE ${JPEG_INCLUDE_DIRS})
else()
  target_link_libraries(quorvel_png INTERFACE PNG::PNG)
  target_link_libraries(quorvel_gif INTERFACE GIF::GIF)
  target_link_libraries(quorvel_jpeg INTERFACE JPEG::JPEG)
endif()

# Links Program whole where the archives are there.
function(quorvel_link_static Program)
  if(QUORVEL_STATIC_PROGRAMS)
    set_target_properties(${Program} PROPERTIES QUORVEL_STATIC ON)
    target_link_options(${Program} PRIVATE -static)
  endif()
endfunction()
