# Copies a clean tree, plants includes in it and runs the layer check (or,
# with -DCYCLES=ON, the cycle check) on the copy, which the test expects to
# fail and say why.
#   cmake -DFIXTURE=<clean tree> -DWORK=<scratch folder> -DFILE=<path in tree>
#         -DINCLUDE=<"path" or <path>> -DQT_HEADERS=<dir> -P plant_crossing.cmake
# PLANTS instead of FILE and INCLUDE plants several: "<file>=<include>,...".
cmake_minimum_required(VERSION 3.25)
if(PLANTS)
  string(REPLACE "," ";" plants "${PLANTS}")
else()
  set(plants "${FILE}=${INCLUDE}")
endif()
foreach(required FIXTURE WORK plants QT_HEADERS)
  if(NOT ${required})
    message(FATAL_ERROR "plant_crossing: ${required} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${WORK})
foreach(plant IN LISTS plants)
  if(NOT plant MATCHES "^([^=]+)=(.+)$")
    message(FATAL_ERROR "plant_crossing: \"${plant}\" is not <file>=<include>")
  endif()
  # After whatever the file holds; a file the tree lacks is made.
  file(APPEND ${WORK}/${CMAKE_MATCH_1} "#include ${CMAKE_MATCH_2}\n")
endforeach()
set(SOURCE_DIR ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
