# cmake -DSOURCE=<suite> -DWORK=<scratch folder> -DGENERATOR=<generator> -P missing_folder_test.cmake
#
# For a product, an editor and a test folder in turn: copies the suite's sources without the
# folder's CMakeLists.txt, configures the copy, and fails unless that configure fails and its
# error names the folder.
set(cases effects/vixv2 editor/dorn tests/pell)

# The sources alone: no build folders, no out/, no git metadata.
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
list(FILTER entries EXCLUDE REGEX "^(\\.|build|out$|Testing$)")

foreach(folder IN LISTS cases)
  string(REPLACE "/" "_" name ${folder})
  set(copy ${WORK}/${name}/source)
  file(REMOVE_RECURSE ${WORK}/${name})
  file(MAKE_DIRECTORY ${copy})
  foreach(entry IN LISTS entries)
    file(COPY ${SOURCE}/${entry} DESTINATION ${copy})
  endforeach()
  file(REMOVE ${copy}/${folder}/CMakeLists.txt)

  execute_process(COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${WORK}/${name}/build -G ${GENERATOR}
                          -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  string(REPLACE "\n" " " errors_on_one_line "${errors}")
  string(REGEX REPLACE " +" " " errors_on_one_line "${errors_on_one_line}")
  if(result EQUAL 0)
    message(FATAL_ERROR "without ${folder}/CMakeLists.txt the configure succeeded")
  endif()
  string(FIND "${errors_on_one_line}" "${copy}/${folder} does not contain a CMakeLists.txt file" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "without ${folder}/CMakeLists.txt the configure failed otherwise:\n${errors}")
  endif()
  message(STATUS "without ${folder}/CMakeLists.txt the configure stops and names the folder")
  file(REMOVE_RECURSE ${WORK}/${name})
endforeach()
