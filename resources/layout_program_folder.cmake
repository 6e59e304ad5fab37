# Copies the shipped program-folder files beside the program file without
# overwriting files the program or the operator has changed since.
file(GLOB_RECURSE shipped RELATIVE ${SRC} ${SRC}/*)
foreach(rel ${shipped})
  if(NOT EXISTS ${DST}/${rel})
    get_filename_component(dir ${DST}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SRC}/${rel} ${DST}/${rel})
  endif()
endforeach()
foreach(sub qcf lib help Repfor data)
  file(MAKE_DIRECTORY ${DST}/${sub})
endforeach()
