# `octo_levels check` on a copy of the stage files in which stage 225 keeps its own missions and
# removed shapes but starts from stage 36's board: the check must refuse it and name both stages.
#   cmake -DTOOL=... -DMAP=... -DWORK=... -P RepeatedBoard.cmake
include("${CMAKE_CURRENT_LIST_DIR}/LevelCheck.cmake")
copy_stages()
board_of(225 36)
check_refuses("the repeated board" "stage 225: the same start board as stage 36\n")
file(REMOVE_RECURSE "${WORK}")
