# tessellon_app_area(<name> <alias> SOURCES <file>... [PUBLIC <target>...]
#                    [PRIVATE <target>...]): one area of app/ as the static
# library <name>, reached by the others as <alias>. Its headers, and those of
# the areas it links, are included by their path below app/
# ("launcher/launcher_view.h"); what it may link is the layer table's
# (tests/architecture/layer_rules.cmake).
function(tessellon_app_area name alias)
  cmake_parse_arguments(PARSE_ARGV 2 AREA "" "" "SOURCES;PUBLIC;PRIVATE")
  if(AREA_UNPARSED_ARGUMENTS OR NOT AREA_SOURCES)
    message(FATAL_ERROR "tessellon_app_area(${name}): SOURCES, then PUBLIC and PRIVATE targets, expected; "
                        "got ${AREA_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${AREA_SOURCES})
  add_library(${alias} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${AREA_PUBLIC} PRIVATE ${AREA_PRIVATE})
endfunction()
