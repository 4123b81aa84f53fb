# `octo_levels check` on a copy of the stage files in which stage 225 keeps its own missions and
# removed shapes but starts from stage 36's board: the check must refuse it and name both stages.
#   cmake -DTOOL=... -DMAP=... -DWORK=... -P RepeatedBoard.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB files "${MAP}/*.txt")
file(COPY ${files} DESTINATION "${WORK}")
file(STRINGS "${MAP}/225.txt" own)
file(STRINGS "${MAP}/36.txt" other)
list(SUBLIST own 0 2 head)
list(SUBLIST other 2 8 board)
list(APPEND head ${board})
list(JOIN head "\n" text)
file(WRITE "${WORK}/225.txt" "${text}\n")
execute_process(COMMAND "${TOOL}" check --dir "${WORK}" --jobs 2 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "stage 225: the same start board as stage 36\n")
  message(FATAL_ERROR "the check did not refuse the repeated board (exit ${rc}):\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
