# Installs the build into a scratch prefix and checks that the program, its
# desktop entry and its icon land where the XDG standards look for them, and
# that the installed program finds the launcher's module.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=... -DDATADIR=... -DLIBDIR=... -DMODULE=...
#               -DSOURCE_DIR=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
set(expected
  "${BINDIR}/tessellon"
  "${LIBDIR}/tessellon/${MODULE}"
  "${DATADIR}/applications/tessellon.desktop"
  "${DATADIR}/icons/hicolor/scalable/apps/tessellon.svg")
foreach(relative IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${relative}")
    message(FATAL_ERROR "not installed: ${relative}\n${output}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/${BINDIR}/tessellon" --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
if(NOT result EQUAL 0 OR NOT help MATCHES "--settings")
  message(FATAL_ERROR "the installed program does not run (${result}):\n${help}")
endif()
# Without a display on the X11 platform, only the module can say so: the
# program itself would have said that it could not load it.
file(MAKE_DIRECTORY "${PREFIX}/runtime")
file(CHMOD "${PREFIX}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=APP_STATE_DIR QT_QPA_PLATFORM=xcb
          "XDG_RUNTIME_DIR=${PREFIX}/runtime" "${PREFIX}/${BINDIR}/tessellon" --state-dir "${PREFIX}/state"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 1 OR NOT output MATCHES "^no X display")
  message(FATAL_ERROR "the installed program does not load the launcher's module (${result}):\n${output}")
endif()
foreach(name tessellon.desktop tessellon.svg)
  if(name STREQUAL "tessellon.desktop")
    set(installed "${PREFIX}/${DATADIR}/applications/${name}")
  else()
    set(installed "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${name}")
  endif()
  file(SHA256 "${installed}" got)
  file(SHA256 "${SOURCE_DIR}/data/${name}" want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "installed ${name} differs from data/${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
