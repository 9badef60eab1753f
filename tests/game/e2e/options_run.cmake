# The game binary's command line: a value of --ads, --services or --deploy
# that is not understood stops the run with exit code 2 and one line, like any
# other option; a FIFO given as the log file (or lying in the data folder as
# truckduel.log) is refused with one line and the game runs on.
#   cmake -DGAME=<truckduel> -DWORK=<dir> [-DEMULATOR="<runner>"] -P options_run.cmake
separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)

foreach(bad "--ads;a.fill=2" "--services;review.latency=nan" "--deploy;nosuch=1" "--ads;a.fill=0,nosuch=1")
  execute_process(COMMAND ${EMULATOR} ${GAME} --headless --frames 2 --data-dir ${WORK}/data ${bad}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  list(GET bad 0 option)
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines nlines)
  if(NOT rc EQUAL 2 OR NOT nlines EQUAL 1 OR NOT err MATCHES "^truckduel: ${option} ")
    message(FATAL_ERROR "${bad}: expected exit code 2 and one line, got ${rc}:\n${err}")
  endif()
endforeach()

execute_process(COMMAND mkfifo ${WORK}/pipe.log ${WORK}/data/truckduel.log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
foreach(log "--log-file;${WORK}/pipe.log" "")
  execute_process(COMMAND ${EMULATOR} ${GAME} --headless --frames 5 --data-dir ${WORK}/data ${log}
                  RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT err MATCHES "cannot open log file [^\n]*: not a regular file")
    message(FATAL_ERROR "a FIFO as the log (${log}): exit code ${rc}:\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
