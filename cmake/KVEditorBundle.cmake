include(KVBundle)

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

  kv_add_bundle_module(${E_NAME} ${E_ENTRY} ${bundle} ${E_SOURCES})
  kv_add_widget_kit(${E_NAME} NAMESPACE ${E_NAMESPACE})
  target_link_libraries(${E_NAME} PRIVATE ${E_LIBS})
  target_compile_definitions(${E_NAME} PRIVATE KV_BUNDLE_IDENTIFIER="${E_IDENTIFIER}")

  foreach(resource IN LISTS E_RESOURCES)
    get_filename_component(file_name ${resource} NAME)
    configure_file(${resource} ${bundle}/Contents/Resources/${file_name} COPYONLY)
  endforeach()
  kv_write_info_plist(${bundle} ${E_IDENTIFIER} ${E_NAME} "")
  set(${E_NAME}_BUNDLE_DIR ${bundle} PARENT_SCOPE)
endfunction()

# kv_add_effect_editor(EFFECT <Effect> NAMESPACE <namespace> SOURCES ...
#                      [RESOURCES <files>...] BACKGROUND <image> HUE <r> <g> <b>)
#
# The editor an effect carries: <Effect>ViewFactory.bundle in
# <Effect>.component's resources, built by kv_add_editor_bundle on the editor
# framework with AudioToolbox and CoreFoundation, entry
# <Effect>ViewFactoryEntry, identifier com.kvsuite.<Effect>ViewFactory, and
# the interface file <Effect>View.json beside the RESOURCES. The framework's
# kv_editor_images draws its images into the bundle's resources at build
# time: the BACKGROUND in the HUE at the editor view's size, and the kit's
# knob and bar images. Building the effect builds its editor.
function(kv_add_effect_editor)
  cmake_parse_arguments(V "" "EFFECT;NAMESPACE;BACKGROUND" "SOURCES;RESOURCES;HUE" ${ARGN})
  foreach(required EFFECT NAMESPACE SOURCES BACKGROUND HUE)
    if(NOT V_${required})
      message(FATAL_ERROR "kv_add_effect_editor: ${required} is required")
    endif()
  endforeach()
  set(name ${V_EFFECT}ViewFactory)
  kv_add_editor_bundle(NAME ${name}
    SOURCES ${KV_EDITOR_FRAMEWORK_SOURCES} ${V_SOURCES}
    LIBS kv::AudioToolbox kv::CoreFoundation
    IDENTIFIER com.kvsuite.${name}
    NAMESPACE ${V_NAMESPACE}
    ENTRY ${name}Entry
    RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${V_EFFECT}View.json ${V_RESOURCES}
    OUTPUT_DIR ${KV_COMPONENTS_DIR}/${V_EFFECT}.component/Contents/Resources)

  set(images_dir ${${name}_BUNDLE_DIR}/Contents/Resources)
  set(images ${V_BACKGROUND} tvs-on tvs-off red-bar gold-bar)
  list(TRANSFORM images PREPEND ${images_dir}/ OUTPUT_VARIABLE image_files)
  list(TRANSFORM image_files APPEND .png)
  add_custom_command(OUTPUT ${image_files}
    COMMAND $<TARGET_FILE:kv_editor_images> ${images_dir} ${V_BACKGROUND} ${V_HUE} 1104 880
    DEPENDS kv_editor_images
    COMMENT "Drawing the ${V_EFFECT} editor's images")
  add_custom_target(${name}_images DEPENDS ${image_files})
  add_dependencies(${name} ${name}_images)

  add_dependencies(${V_EFFECT} ${name})
endfunction()
