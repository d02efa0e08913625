# tessellon_precompile_headers(<directory>...): every library defined in those
# directories and their subdirectories precompiles the Qt and standard headers
# its sources share (cmake/precompiled_*.h): the widget set where the library
# links Qt Widgets itself, the QtCore set otherwise. Each library builds its
# own header with its own flags, so no library's macros meet another's.
#
# A source that must include something before Qt (GIO, whose headers use the
# names of Qt's keyword macros) sets SKIP_PRECOMPILE_HEADERS.
include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)

function(tessellon_precompile_headers)
  tessellon_compiled_targets(targets ${ARGN})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if("Qt6::Widgets" IN_LIST links)
      set(header ${PROJECT_SOURCE_DIR}/cmake/precompiled_widgets.h)
    else()
      set(header ${PROJECT_SOURCE_DIR}/cmake/precompiled_core.h)
    endif()
    target_precompile_headers(${target} PRIVATE ${header})
  endforeach()
endfunction()
