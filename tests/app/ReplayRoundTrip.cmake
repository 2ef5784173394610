# Plays the built-in player's rounds three times in fresh data folders under
# WORK: unrecorded, recorded with --record, and played back from that replay
# with --replay. Fails unless all three dumps are byte-identical (so the
# recording changes nothing and the replay reaches the same frame, state and
# poses) and the rounds really ended. ARGS: the built-in player's flags.
foreach(var TOWER ARGS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ReplayRoundTrip.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/plain ${WORK}/recorded)
separate_arguments(args UNIX_COMMAND "${ARGS}")
set(common --headless --frames 400000 ${args})
execute_process(COMMAND ${TOWER} ${common} --data-dir ${WORK}/plain --dump-at-exit ${WORK}/plain.json
                RESULT_VARIABLE code OUTPUT_VARIABLE plain_out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the unrecorded run ended with ${code}")
endif()
execute_process(COMMAND ${TOWER} ${common} --data-dir ${WORK}/recorded --dump-at-exit ${WORK}/recorded.json
                        --record ${WORK}/run.replay
                RESULT_VARIABLE code OUTPUT_VARIABLE recorded_out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the recorded run ended with ${code}")
endif()
execute_process(COMMAND ${TOWER} --headless --replay ${WORK}/run.replay --dump-at-exit ${WORK}/replayed.json
                RESULT_VARIABLE code ERROR_VARIABLE replay_err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the replay ended with ${code}: ${replay_err}")
endif()
file(SIZE ${WORK}/run.replay size)
message(STATUS "${recorded_out}replay: ${size} bytes")

if(NOT plain_out STREQUAL recorded_out)
  message(FATAL_ERROR "recording changed the rounds:\n${plain_out}\nversus\n${recorded_out}")
endif()
file(READ ${WORK}/recorded.json dump)
if(NOT dump MATCHES "\"UiController.deadMessage\":\"You")
  message(FATAL_ERROR "the run did not end in a finished round: ${WORK}/recorded.json")
endif()
foreach(other plain replayed)
  file(SHA256 ${WORK}/${other}.json hash-${other})
endforeach()
file(SHA256 ${WORK}/recorded.json hash-recorded)
if(NOT hash-plain STREQUAL hash-recorded)
  message(FATAL_ERROR "recording changed the run: compare ${WORK}/plain.json and ${WORK}/recorded.json")
endif()
if(NOT hash-replayed STREQUAL hash-recorded)
  message(FATAL_ERROR "the replay ends elsewhere: compare ${WORK}/recorded.json and ${WORK}/replayed.json")
endif()
