# kv_add_bundle_module(<target> <entry> <bundle dir> <sources>...)
#
# The bundle's executable, <bundle dir>/Contents/Linux/<target>.so, and its
# empty Contents/Resources. Only the entry is exported, so that bundles (and
# their copies of the SDK, the widget kit and other static code) can share
# one process.
function(kv_add_bundle_module target entry bundle)
  add_library(${target} MODULE ${ARGN})
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${exports} @ONLY CONTENT "{\n  global: ${entry};\n  local: *;\n};\n")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${target}
    SUFFIX ".so"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
    LINK_DEPENDS ${exports})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${exports}")
  file(MAKE_DIRECTORY ${bundle}/Contents/Resources)
endfunction()

# kv_write_info_plist(<bundle dir> <identifier> <name> <more keys>)
#
# The bundle's Contents/Info.plist: its identifier, executable, name and
# package type, then the keys given (plist text, possibly empty).
function(kv_write_info_plist bundle identifier name more_keys)
  file(CONFIGURE OUTPUT ${bundle}/Contents/Info.plist @ONLY CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
  <key>CFBundleIdentifier</key>
  <string>${identifier}</string>
  <key>CFBundleExecutable</key>
  <string>${name}</string>
  <key>CFBundleName</key>
  <string>${name}</string>
  <key>CFBundlePackageType</key>
  <string>BNDL</string>
${more_keys}</dict>
</plist>
")
endfunction()

# kv_add_component(NAME <Name> SOURCES ... [LIBS ...] IDENTIFIER <bundle id>
#                  TYPE <4cc> SUBTYPE <4cc> MANUFACTURER <4cc> VERSION <int>
#                  ENTRY <factory function> [OUTPUT_DIR <dir>])
#
# Builds an effect component bundle:
#   <dir>/<Name>.component/Contents/Info.plist
#   <dir>/<Name>.component/Contents/Linux/<Name>.so   (exports only ENTRY)
#   <dir>/<Name>.component/Contents/Resources/
# The module links kv::ausdk and is compiled with KV_BUNDLE_IDENTIFIER set to
# the bundle identifier (a string literal). OUTPUT_DIR defaults to
# KV_COMPONENTS_DIR. The target is named <Name> and
# <Name>_BUNDLE_DIR (in the caller's scope) holds the bundle's path.
function(kv_add_component)
  cmake_parse_arguments(C "" "NAME;IDENTIFIER;TYPE;SUBTYPE;MANUFACTURER;VERSION;ENTRY;OUTPUT_DIR"
                        "SOURCES;LIBS" ${ARGN})
  foreach(required NAME SOURCES IDENTIFIER TYPE SUBTYPE MANUFACTURER VERSION ENTRY)
    if(NOT C_${required})
      message(FATAL_ERROR "kv_add_component: ${required} is required")
    endif()
  endforeach()
  foreach(code TYPE SUBTYPE MANUFACTURER)
    string(LENGTH "${C_${code}}" length)
    if(NOT length EQUAL 4)
      message(FATAL_ERROR "kv_add_component: ${code} must be four characters")
    endif()
  endforeach()
  if(NOT C_OUTPUT_DIR)
    set(C_OUTPUT_DIR ${KV_COMPONENTS_DIR})
  endif()
  set(bundle ${C_OUTPUT_DIR}/${C_NAME}.component)

  kv_add_bundle_module(${C_NAME} ${C_ENTRY} ${bundle} ${C_SOURCES})
  target_link_libraries(${C_NAME} PRIVATE kv::ausdk ${C_LIBS})
  target_compile_definitions(${C_NAME} PRIVATE KV_BUNDLE_IDENTIFIER="${C_IDENTIFIER}")

  math(EXPR version "${C_VERSION}" OUTPUT_FORMAT DECIMAL)
  kv_write_info_plist(${bundle} ${C_IDENTIFIER} ${C_NAME}
"  <key>AudioComponents</key>
  <array>
    <dict>
      <key>type</key>
      <string>${C_TYPE}</string>
      <key>subtype</key>
      <string>${C_SUBTYPE}</string>
      <key>manufacturer</key>
      <string>${C_MANUFACTURER}</string>
      <key>name</key>
      <string>${C_NAME}</string>
      <key>version</key>
      <integer>${version}</integer>
      <key>factoryFunction</key>
      <string>${C_ENTRY}</string>
    </dict>
  </array>
")
  set(${C_NAME}_BUNDLE_DIR ${bundle} PARENT_SCOPE)
endfunction()
