# The committed desktop icons are what tools/icon_painter paints today.
#   cmake -DPAINTER=<icon_painter> -DICONS=<packaging/icons> -DWORK=<dir> -P icons_current.cmake
separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")  # cross builds: the painter runs through it
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${PAINTER} ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "icon_painter failed (${rc})")
endif()
foreach(f truckduel.svg truckduel-48.png truckduel-128.png truckduel-256.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${f} ${ICONS}/${f} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "packaging/icons/${f} is not what icon_painter paints; run icon_painter packaging/icons")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
