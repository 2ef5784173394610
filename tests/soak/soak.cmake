# Soak run: the built-in player plays ROUNDS rounds headless, leaving every
# round alternately by "play again" and "back to the lobby", and the heap at
# the end must not have grown past the heap after round 10.
#
#   cmake -DTOWER=path/to/tower -DWORK=scratch/dir [-DROUNDS=50] [-DMODE=good]
#         [-DSEED=1] [-DHEAP_COUNTER=asan] -P soak.cmake
#
# Leak checking comes from the environment: under ASAN_OPTIONS=detect_leaks=1 a
# leak report makes the program exit non-zero, and any sanitizer report fails
# the run here too.
cmake_minimum_required(VERSION 3.25)

foreach(var TOWER WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "soak: -D${var}=... is required")
  endif()
endforeach()
if(NOT DEFINED ROUNDS)
  set(ROUNDS 50)
endif()
if(NOT DEFINED MODE)
  set(MODE good)
endif()
if(NOT DEFINED SEED)
  set(SEED 1)
endif()
if(ROUNDS LESS 12)
  message(FATAL_ERROR "soak: ROUNDS must leave a few rounds after round 10 (got ${ROUNDS})")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
set(report "${WORK}/memory.json")

string(TIMESTAMP started "%s" UTC)
execute_process(
  COMMAND "${TOWER}" --headless --autoplay ${MODE} --rounds ${ROUNDS} --seed ${SEED} --data-dir "${WORK}/data"
          --memory-report "${report}"
  OUTPUT_FILE "${WORK}/rounds.txt"
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
string(TIMESTAMP finished "%s" UTC)
math(EXPR seconds "${finished} - ${started}")

if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soak: tower ended with ${rc} after ${seconds} s:\n${err}")
endif()
if(err MATCHES "LeakSanitizer|AddressSanitizer|runtime error:")
  message(FATAL_ERROR "soak: sanitizer report:\n${err}")
endif()
file(STRINGS "${WORK}/rounds.txt" last REGEX "^round ${ROUNDS}: ")
if(NOT last)
  message(FATAL_ERROR "soak: no \"round ${ROUNDS}:\" line in ${WORK}/rounds.txt")
endif()

file(READ "${report}" json)
string(JSON counter GET "${json}" heapCounter)
string(JSON steady GET "${json}" steadyRound)
string(JSON heap10 GET "${json}" afterSteadyRound heapBytes)
string(JSON rss10 GET "${json}" afterSteadyRound rssBytes)
string(JSON heapEnd GET "${json}" atEnd heapBytes)
string(JSON rssEnd GET "${json}" atEnd rssBytes)
string(JSON peakRss GET "${json}" atEnd peakRssBytes)
string(JSON again GET "${json}" sceneLoads playAgain)
string(JSON lobby GET "${json}" sceneLoads toLobby)
string(JSON start GET "${json}" sceneLoads start)
string(JSON other GET "${json}" sceneLoads other)

if(DEFINED HEAP_COUNTER AND NOT counter STREQUAL HEAP_COUNTER)
  message(FATAL_ERROR "soak: the heap was counted by ${counter}, expected ${HEAP_COUNTER}")
endif()

# Both ways out of a round: every round but the last (whose click never runs)
# led to a scene change, alternately a fresh round and the lobby.
math(EXPR half "(${ROUNDS} - 1) / 2")
if(again LESS half OR lobby LESS half OR NOT other EQUAL 0)
  message(FATAL_ERROR "soak: scene changes play-again ${again}, to-lobby ${lobby}, other ${other}; "
                      "expected at least ${half} of each and no other")
endif()

# Both samples are taken at the same moment of a round (its results shown, the
# leaving click not yet done), so what legitimately differs is small: the last
# round's tower (a few KiB per block, at most 60 blocks in a good round), the
# player's one report per round, and the log's bounded ring of recent lines.
# The whole heap is only about 2 MiB, so a margin of MiBs would hide even a
# leaked scene per few rounds; 256 KiB is about twice the tallest tower's
# share, plus 256 bytes per round for the reports.
math(EXPR margin "256 * 1024 + 256 * (${ROUNDS} - ${steady})")
math(EXPR limit "${heap10} + ${margin}")
math(EXPR growth "${heapEnd} - ${heap10}")

function(kib out bytes)
  math(EXPR whole "${bytes} / 1024")
  set(${out} "${whole} KiB" PARENT_SCOPE)
endfunction()
kib(h10 ${heap10})
kib(hEnd ${heapEnd})
kib(r10 ${rss10})
kib(rEnd ${rssEnd})
kib(rPeak ${peakRss})
kib(m ${margin})
message("soak: ${ROUNDS} rounds (${MODE}, seed ${SEED}) in ${seconds} s; heap counted by ${counter}")
message("soak: heap after round ${steady}: ${heap10} bytes (${h10}); at the end: ${heapEnd} bytes (${hEnd}); "
        "growth ${growth} bytes, allowed ${margin} (${m})")
message("soak: RSS after round ${steady}: ${r10}; at the end: ${rEnd}; peak ${rPeak}")
message("soak: scene changes: lobby to round ${start}, play again ${again}, back to the lobby ${lobby}")
if(heapEnd GREATER limit)
  message(FATAL_ERROR "soak: the heap grew by ${growth} bytes between round ${steady} and round ${ROUNDS}, "
                      "more than ${margin}")
endif()
