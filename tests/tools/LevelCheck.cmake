# What the scripts that feed `octo_levels check` an altered copy of the stage files share; each is run
#   cmake -DTOOL=... -DMAP=... -DWORK=... -P SCRIPT.cmake

# A fresh copy of the stage files in WORK; `files` names the originals.
macro(copy_stages)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  file(GLOB files "${MAP}/*.txt")
  file(COPY ${files} DESTINATION "${WORK}")
endmacro()

# Stage `stage` keeps its own first two lines (removed shapes, missions) and starts from the board of
# stage `other`, upside down when a fourth argument says REVERSE.
function(board_of stage other)
  file(STRINGS "${MAP}/${stage}.txt" own)
  file(STRINGS "${MAP}/${other}.txt" theirs)
  list(SUBLIST own 0 2 text)
  list(SUBLIST theirs 2 8 board)
  if(ARGV2 STREQUAL "REVERSE")
    list(REVERSE board)
  endif()
  list(APPEND text ${board})
  list(JOIN text "\n" text)
  file(WRITE "${WORK}/${stage}.txt" "${text}\n")
endfunction()

# The check must fail on WORK and say `expected`.
function(check_refuses what expected)
  execute_process(COMMAND "${TOOL}" check --dir "${WORK}" --jobs 2 RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT err MATCHES "${expected}")
    message(FATAL_ERROR "the check did not refuse ${what} (exit ${rc}):\n${err}")
  endif()
endfunction()
