# The game without the network (headless here; ./scripts/play passes
# --net memory in a window): the menu's remote configuration is answered with
# content/remote-config.json and applied, with no error line, and a race
# passes its connectivity check.
#   cmake -DGAME=<truckduel> -DWORK=<dir> [-DEMULATOR="<runner>"] -P offline_run.cmake
separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${GAME} --headless --net memory --scene 1 --seconds 3 --data-dir ${WORK}
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT err MATCHES "remote configuration applied from" OR err MATCHES "\\[error\\] remote configuration")
  message(FATAL_ERROR "menu visit without the network (${rc}):\n${err}")
endif()
execute_process(COMMAND ${EMULATOR} ${GAME} --headless --net memory --scene 2 --seconds 6 --data-dir ${WORK}
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT err MATCHES "Internet Available!")
  message(FATAL_ERROR "race without the network (${rc}):\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
