# kv_add_demo_preset(NAME <Name> PREFIX <prefix>)
#   Builds <prefix>_make_demo_preset from tools/make_demo_preset.cpp, which
#   writes the shipped example preset from the built <Name> bundle, and the
#   target <prefix>_demo_preset (`cmake --build build --target
#   <prefix>_demo_preset`), which rewrites presets/<Name>-Demo.aupreset.
function(kv_add_demo_preset)
  cmake_parse_arguments(D "" "NAME;PREFIX" "" ${ARGN})
  set(tool ${D_PREFIX}_make_demo_preset)
  add_executable(${tool} tools/make_demo_preset.cpp)
  target_link_libraries(${tool} PRIVATE kv::${D_PREFIX}_layout kv::demo_preset_writer)
  add_dependencies(${tool} ${D_NAME})
  add_custom_target(${D_PREFIX}_demo_preset
    COMMAND ${tool} ${${D_NAME}_BUNDLE_DIR} ${PROJECT_SOURCE_DIR}/presets/${D_NAME}-Demo.aupreset
    COMMENT "Writing presets/${D_NAME}-Demo.aupreset")
endfunction()
