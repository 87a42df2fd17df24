# kv_add_widget_kit(<target> NAMESPACE <namespace>)
#
# Compiles the editor widget kit (editor/framework) into <target> under the
# C++ namespace <namespace>, and gives it the kit's headers, AppKit and the
# sequence records' layout.
function(kv_add_widget_kit target)
  cmake_parse_arguments(K "" "NAMESPACE" "" ${ARGN})
  if(NOT K_NAMESPACE)
    message(FATAL_ERROR "kv_add_widget_kit: NAMESPACE is required")
  endif()
  target_sources(${target} PRIVATE ${KV_WIDGET_KIT_SOURCES})
  target_include_directories(${target} PRIVATE ${KV_WIDGET_KIT_DIR})
  target_compile_definitions(${target} PRIVATE KV_WIDGET_NAMESPACE=${K_NAMESPACE})
  target_link_libraries(${target} PRIVATE kv::AppKit kv::sequence_record)
endfunction()

# kv_add_editor_bundle(NAME <Name> SOURCES ... IDENTIFIER <bundle id>
#                      NAMESPACE <namespace> ENTRY <exported function>
#                      [RESOURCES <files>...] [LIBS ...] [OUTPUT_DIR <dir>])
#
# Builds an editor bundle as kv_add_component builds an effect:
#   <dir>/<Name>.bundle/Contents/Info.plist
#   <dir>/<Name>.bundle/Contents/Linux/<Name>.so   (exports only ENTRY)
#   <dir>/<Name>.bundle/Contents/Resources/        (the RESOURCES, copied)
# with the widget kit compiled in under NAMESPACE and KV_BUNDLE_IDENTIFIER set
# to the bundle identifier (a string literal). OUTPUT_DIR defaults to
# KV_COMPONENTS_DIR (an effect puts its editor in its own Resources). The
# target is named <Name>; <Name>_BUNDLE_DIR (in the caller's scope) holds the
# bundle's path.
function(kv_add_editor_bundle)
  cmake_parse_arguments(E "" "NAME;IDENTIFIER;NAMESPACE;ENTRY;OUTPUT_DIR" "SOURCES;RESOURCES;LIBS" ${ARGN})
  foreach(required NAME SOURCES IDENTIFIER NAMESPACE ENTRY)
    if(NOT E_${required})
      message(FATAL_ERROR "kv_add_editor_bundle: ${required} is required")
    endif()
  endforeach()
  if(NOT E_OUTPUT_DIR)
    set(E_OUTPUT_DIR ${KV_COMPONENTS_DIR})
  endif()
  set(bundle ${E_OUTPUT_DIR}/${E_NAME}.bundle)

  add_library(${E_NAME} MODULE ${E_SOURCES})
  kv_add_widget_kit(${E_NAME} NAMESPACE ${E_NAMESPACE})
  target_link_libraries(${E_NAME} PRIVATE ${E_LIBS})
  target_compile_definitions(${E_NAME} PRIVATE KV_BUNDLE_IDENTIFIER="${E_IDENTIFIER}")

  # Only the entry is exported, so that three editors with the same kit can
  # share one process.
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${E_NAME}.exports)
  file(CONFIGURE OUTPUT ${exports} @ONLY CONTENT "{\n  global: ${E_ENTRY};\n  local: *;\n};\n")
  set_target_properties(${E_NAME} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${E_NAME}
    SUFFIX ".so"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
    LINK_DEPENDS ${exports})
  target_link_options(${E_NAME} PRIVATE "LINKER:--version-script=${exports}")

  file(MAKE_DIRECTORY ${bundle}/Contents/Resources)
  foreach(resource IN LISTS E_RESOURCES)
    get_filename_component(file_name ${resource} NAME)
    configure_file(${resource} ${bundle}/Contents/Resources/${file_name} COPYONLY)
  endforeach()
  file(CONFIGURE OUTPUT ${bundle}/Contents/Info.plist @ONLY CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
  <key>CFBundleIdentifier</key>
  <string>${E_IDENTIFIER}</string>
  <key>CFBundleExecutable</key>
  <string>${E_NAME}</string>
  <key>CFBundleName</key>
  <string>${E_NAME}</string>
  <key>CFBundlePackageType</key>
  <string>BNDL</string>
</dict>
</plist>
")
  set(${E_NAME}_BUNDLE_DIR ${bundle} PARENT_SCOPE)
endfunction()
