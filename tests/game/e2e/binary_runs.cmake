# End-to-end runs of the game binary itself, each in a fresh data folder.
#   cmake -DGAME=<truckduel> -DWORK=<dir> -DMODE=<autoplay|script> [-DSCRIPT=<file>] [-DPRELUDE=<statement>]
#         [-DEXTRA=<options>] [-DEMULATOR="<runner and its arguments>"] -P binary_runs.cmake
separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(MODE STREQUAL "autoplay")
  execute_process(
    COMMAND ${EMULATOR} ${GAME} --headless --scene 2 --autoplay --seconds 150 --seed 5 --data-dir ${WORK} --dump-prefs
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "exit code ${rc}\n${err}")
  endif()
  string(REGEX MATCH "winner is ([01])" found "${err}")
  if(NOT found)
    message(FATAL_ERROR "no winner in the log:\n${err}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "0" AND NOT out MATCHES "TotalCash int 150\n")
    message(FATAL_ERROR "the player won but TotalCash is not 150:\n${out}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "1" AND out MATCHES "TotalCash")
    message(FATAL_ERROR "the opponent won but coins were paid:\n${out}")
  endif()
elseif(MODE STREQUAL "script")
  if(PRELUDE)
    # A first line put before the script (e.g. a run-wide switch).
    file(READ ${SCRIPT} body)
    file(WRITE ${WORK}/run.script "at 0 ${PRELUDE}\n${body}")
    set(SCRIPT ${WORK}/run.script)
  endif()
  # A script that picks a photo finds it as photo.png in its working folder.
  if(DEFINED PHOTO)
    file(COPY_FILE ${PHOTO} ${WORK}/photo.png)
  endif()
  execute_process(
    COMMAND ${EMULATOR} ${GAME} --headless --script ${SCRIPT} --seed 5 --data-dir ${WORK} --seconds 200 ${EXTRA}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "script run failed (${rc}):\n${err}")
  endif()
  if(DEFINED PHOTO AND NOT EXISTS ${WORK}/profilepic.png)
    message(FATAL_ERROR "the picked photo was not stored:\n${err}")
  endif()
elseif(MODE STREQUAL "nodisplay")
  # The play command without a display: says so, plays a demo race, exits 0.
  set(ENV{DISPLAY} "")
  set(ENV{WAYLAND_DISPLAY} "")
  set(ENV{SDL_VIDEODRIVER} "")
  execute_process(COMMAND ${EMULATOR} ${GAME} --data-dir ${WORK} --seed 5
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT rc EQUAL 0 OR NOT err MATCHES "no display available" OR NOT err MATCHES "winner is [01]")
    message(FATAL_ERROR "demo run failed (${rc}):\n${err}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
