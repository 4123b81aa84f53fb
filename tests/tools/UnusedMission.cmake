# `octo_levels check` on a copy of the stage files in which every four-lines-at-once mission asks for
# three lines at once instead: the check must refuse the set and name the mission no stage asks for.
#   cmake -DTOOL=... -DMAP=... -DWORK=... -P UnusedMission.cmake
include("${CMAKE_CURRENT_LIST_DIR}/LevelCheck.cmake")
copy_stages()
foreach(file ${files})
  file(READ "${file}" text)
  string(REPLACE "\"5_" "\"4_" text "${text}")
  get_filename_component(name "${file}" NAME)
  file(WRITE "${WORK}/${name}" "${text}")
endforeach()
check_refuses("a set without four lines at once" "mission 5 is asked for by no stage\n")
file(REMOVE_RECURSE "${WORK}")
