# `octo_levels check` on a copy of the stage files in which every four-lines-at-once mission asks for
# three lines at once instead: the check must refuse the set and name the mission no stage asks for.
#   cmake -DTOOL=... -DMAP=... -DWORK=... -P UnusedMission.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB files "${MAP}/*.txt")
foreach(file ${files})
  file(READ "${file}" text)
  string(REPLACE "\"5_" "\"4_" text "${text}")
  get_filename_component(name "${file}" NAME)
  file(WRITE "${WORK}/${name}" "${text}")
endforeach()
execute_process(COMMAND "${TOOL}" check --dir "${WORK}" --jobs 2 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "mission 5 is asked for by no stage\n")
  message(FATAL_ERROR "the check did not refuse a set without four lines at once (exit ${rc}):\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
