# --save-loop and --check-save on a scratch folder: the loop's saves land and
# load again, a missing or damaged file is reported with exit code 3 and left
# as it was, and the loop refuses to run with a window.
#
#   cmake -DTOWER=path/to/tower -DWORK=scratch/dir -P save_tools.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(save "${WORK}/data.dat")

function(tower expect_rc)
  execute_process(COMMAND "${TOWER}" ${ARGN} --data-dir "${WORK}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "tower ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: expected /${pattern}/ in:\n${text}")
  endif()
endfunction()

tower(3 --check-save)
expect("${err}" "does not load: there is no file .*data.dat" "check before any save")

# A first run (100 gold), then three changes: the effect goes on and off again.
tower(0 --headless --save-loop 3)
expect("${out}" "^save-loop: first save done\nsave-loop: 3 saves, gold 103\n$" "first loop")
tower(0 --check-save)
expect("${out}" "gold 103, highscore 0, effects 0" "check after the first loop")
file(SIZE "${save}" without_effect)

# The next run loads the record instead of starting over, and its one change switches the effect on.
tower(0 --headless --save-loop 1)
tower(0 --check-save)
expect("${out}" "gold 104, highscore 0, effects 1" "check after the second loop")
file(SIZE "${save}" with_effect)
if(NOT with_effect GREATER without_effect)
  message(FATAL_ERROR "the file with the effect on has ${with_effect} bytes, without it ${without_effect}")
endif()

# A file cut short fails the check and stays untouched: the check only reads.
execute_process(COMMAND truncate -s 100 "${save}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not cut ${save}")
endif()
tower(3 --check-save)
expect("${err}" "does not load: .*data.dat is unreadable" "check of a cut file")
file(SIZE "${save}" cut)
file(GLOB aside "${WORK}/data.dat.*")
if(NOT cut EQUAL 100 OR aside)
  message(FATAL_ERROR "the check changed the folder: data.dat has ${cut} bytes; also there: ${aside}")
endif()

tower(2 --save-loop 1)
expect("${err}" "--save-loop needs --headless" "loop without --headless")
