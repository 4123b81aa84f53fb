# `octo_levels check` on two altered copies of the stage files: in the first, stage 100 starts from
# stage 80's board upside down (its own missions kept); in the second, every stage starts from an empty
# board. The check must refuse the figure shown again 20 stages on, and a set of stages with too few
# different figures.
#   cmake -DTOOL=... -DMAP=... -DWORK=... -P FigureUse.cmake
include("${CMAKE_CURRENT_LIST_DIR}/LevelCheck.cmake")
copy_stages()
board_of(100 80 REVERSE)
check_refuses("a figure shown again too soon" "stage 100: the figure of stage 80 again, 20 stages on")

string(REPEAT "0,0,0,0,0,0,0,0,\n" 8 empty)
foreach(file ${files})
  file(STRINGS "${file}" lines)
  list(SUBLIST lines 0 2 head)
  list(JOIN head "\n" head)
  get_filename_component(name "${file}" NAME)
  file(WRITE "${WORK}/${name}" "${head}\n${empty}")
endforeach()
check_refuses("too few figures" "figures: 1 different, at least 200 wanted\n")
file(REMOVE_RECURSE "${WORK}")
