# Copies each of FILES from SOURCE to TARGET unless TARGET already has it.
foreach(file IN LISTS FILES)
  if(NOT EXISTS ${TARGET}/${file})
    file(COPY ${SOURCE}/${file} DESTINATION ${TARGET})
  endif()
endforeach()
