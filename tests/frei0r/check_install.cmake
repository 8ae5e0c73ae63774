# cmake -DBUILD_DIR=... -DPREFIX=... [-DKDENLIVE_DESCRIPTOR=PATH -DKDENLIVE_HIDDEN_DESCRIPTOR=PATH]
#     -P check_install.cmake
# Installs the build into PREFIX and checks that the frei0r module, and the
# MLT service's Kdenlive descriptor where the service is built, are where
# MLT, GStreamer and Kdenlive look under it, and nothing else is.
# Only the components that follow the prefix: the MLT service's goes to
# MLT's own folders whatever the prefix, and from a sanitizer build it would
# replace the system's working module.
file(REMOVE_RECURSE ${PREFIX})
set(components Unspecified)
if(KDENLIVE_DESCRIPTOR)
  list(APPEND components kdenlive)
endif()
foreach(component ${components})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component ${component}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install --component ${component} failed:\n${output}")
  endif()
endforeach()
set(expected lib/frei0r-1/reveal.so ${KDENLIVE_DESCRIPTOR} ${KDENLIVE_HIDDEN_DESCRIPTOR})
list(SORT expected)
foreach(installed ${expected})
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "not installed: ${installed}\n${output}")
  endif()
endforeach()
file(GLOB_RECURSE everything RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT everything)
if(NOT everything STREQUAL "${expected}")
  message(FATAL_ERROR "installed under the prefix: ${everything}, not ${expected}")
endif()
