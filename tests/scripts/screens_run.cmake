# The screenshot command: two shots (one quick one under an emulator) through
# the real scripts/screens into a scratch folder must each write a PNG (what
# they show is looked at by people, not compared here). Every shot script follows the convention
# (first line "# args: ...", writes "screenshot NAME.png"), and every picture
# in docs/screens has a shot script, except the balance plot that
# tools/balance draws.
#   cmake -DSCREENS=<scripts/screens> -DGAME=<truckduel> -DSOURCE=<repo> -DWORK=<dir> [-DEMULATOR="<runner>"] -P screens_run.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(GLOB shots ${SOURCE}/scripts/shots/*.script)
foreach(shot ${shots})
  get_filename_component(name ${shot} NAME_WE)
  file(STRINGS ${shot} first LIMIT_COUNT 1)
  file(READ ${shot} text)
  if(NOT first MATCHES "^# args:")
    message(FATAL_ERROR "${shot}: the first line must be '# args: <options>', found '${first}'")
  endif()
  if(NOT text MATCHES "(^|\n)[^#\n]*screenshot ${name}\\.png")
    message(FATAL_ERROR "${shot}: it never writes 'screenshot ${name}.png'")
  endif()
endforeach()
file(GLOB pictures RELATIVE ${SOURCE}/docs/screens ${SOURCE}/docs/screens/*.png)
foreach(picture ${pictures})
  get_filename_component(name ${picture} NAME_WE)
  if(NOT name STREQUAL "balance-winrate-median" AND NOT EXISTS ${SOURCE}/scripts/shots/${name}.script)
    message(FATAL_ERROR "docs/screens/${picture} has no shot script scripts/shots/${name}.script")
  endif()
endforeach()

set(ENV{TRUCKDUEL_EMULATOR} "${EMULATOR}")
set(names loading consent)
set(quick "")
if(EMULATOR)
  # Under the emulator a frame takes long: one small shot in big steps
  # (about 80 s measured on this machine's qemu).
  set(names loading)
  set(quick --options "--frame-dt 0.1 --width 320 --height 180")
endif()
execute_process(COMMAND ${SCREENS} --game ${GAME} --out ${WORK} ${quick} ${names}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 280)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scripts/screens failed (${rc}):\n${out}${err}")
endif()
foreach(name ${names})
  set(png ${WORK}/${name}.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "no ${name}.png:\n${err}")
  endif()
  file(SIZE ${png} size)
  file(READ ${png} magic LIMIT 8 HEX)
  if(size EQUAL 0 OR NOT magic STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${name}.png is not a PNG (${size} bytes, starts ${magic})")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
