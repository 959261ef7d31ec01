# orvella_add_plugin(<Name> PRINCIPAL_CLASS <Class> SOURCES <files...>
#                    [RESOURCES <dir>] [OUTPUT_DIR <dir>])
# Builds <Name>.ovmodule/ with <Name>.so, Info.plist and Resources/ in the
# modules folder of the build tree (or OUTPUT_DIR, used by tests). A module
# of the modules folder joins the build-time list ORVELLA_PLUGINS (a global
# property), from which the tests, the sweep and the benchmarks find it:
# its tests live in tests/<name in lower case>/ (its benchmarks in bench/
# below that), with no edit to shared build files.
function(orvella_add_plugin name)
  cmake_parse_arguments(P "" "PRINCIPAL_CLASS;RESOURCES;OUTPUT_DIR" "SOURCES" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${ORVELLA_MODULES_DIR})
  endif()
  if(P_OUTPUT_DIR STREQUAL ORVELLA_MODULES_DIR)
    set_property(GLOBAL APPEND PROPERTY ORVELLA_PLUGINS ${name})
  endif()
  set(bundle ${P_OUTPUT_DIR}/${name}.ovmodule)
  add_library(${name} MODULE ${P_SOURCES})
  target_link_libraries(${name} PRIVATE Orvella3)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  set_target_properties(${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${bundle}
    AUTOMOC ON)
  file(MAKE_DIRECTORY ${bundle}/Resources)
  file(WRITE ${bundle}/Info.plist
    "{\n    NSExecutable = \"${name}\";\n    NSPrincipalClass = \"${P_PRINCIPAL_CLASS}\";\n}\n")
  if(P_RESOURCES)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${P_RESOURCES} ${bundle}/Resources)
  endif()
endfunction()
