# Plays SCRIPT with TOWER twice, each run in a fresh data folder under WORK,
# and fails unless both runs end with byte-identical dumps.
foreach(var TOWER SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CompareRuns.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
foreach(run 1 2)
  file(MAKE_DIRECTORY ${WORK}/data-${run})
  execute_process(
    COMMAND ${TOWER} --headless --scene Game --seed 7 --frame-ms 16 --script ${SCRIPT}
            --data-dir ${WORK}/data-${run} --dump-at-exit ${WORK}/dump-${run}.json
    RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "run ${run} of the scripted round ended with ${code}")
  endif()
  file(SHA256 ${WORK}/dump-${run}.json hash-${run})
  message(STATUS "run ${run}: dump sha256 ${hash-${run}}")
endforeach()

file(READ ${WORK}/dump-1.json dump)
if(NOT dump MATCHES "\"tag\":\"LevelObject\"")
  message(FATAL_ERROR "no block landed in the scripted round: ${WORK}/dump-1.json")
endif()
if(NOT hash-1 STREQUAL hash-2)
  message(FATAL_ERROR "the two runs differ: compare ${WORK}/dump-1.json and ${WORK}/dump-2.json")
endif()
