# Writes the resource files that qart listed: run with -DQRES=<qres>
# -DWORK=<folder of resources.list> -DFOLDER=<skin folder>. Each line of the
# list is "N KIND PICTURE"; the picture becomes FOLDER/DataN.dat.
file(STRINGS ${WORK}/resources.list lines)
foreach(line IN LISTS lines)
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(GET fields 0 number)
  list(GET fields 1 kind)
  list(GET fields 2 picture)
  execute_process(COMMAND ${QRES} ${kind} ${WORK}/${picture} ${FOLDER}/Data${number}.dat --quality 88
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "qres failed on ${picture}")
  endif()
endforeach()
