# cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
# Installs the build into PREFIX and checks that the frei0r module and the
# Kdenlive descriptor are where MLT, GStreamer and Kdenlive look under it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
foreach(installed lib/frei0r-1/reveal.so share/kdenlive/transitions/frei0r_reveal.xml)
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "not installed: ${installed}\n${output}")
  endif()
endforeach()
file(GLOB_RECURSE everything RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT everything)
if(NOT everything STREQUAL "lib/frei0r-1/reveal.so;share/kdenlive/transitions/frei0r_reveal.xml")
  message(FATAL_ERROR "installed more than the module and its descriptor: ${everything}")
endif()
