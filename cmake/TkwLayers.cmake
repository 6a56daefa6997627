# A shared library built from a stack of folders (docs/layers.md).
#
#   tkw_add_layered_library(<target> EXPORT_NAME <base> LAYERS <folder>... [LINK <target>...])
#
# LAYERS lists the library's folders bottom to top. Each folder with sources compiles as an OBJECT
# library <target>_<folder> that sees its own headers and those of the folders before it, nothing
# above: a wrong-way include fails to compile. The objects make up the one shared library <target>
# (its export header <target>_export.h, its own symbols exported by <target>_EXPORTS as CMake does
# for a shared library's sources). LINK is what every folder and the library use, passed on to users.
#
# Public are the headers directly inside each folder, except *_p.h; a folder's private/ subfolder
# holds its private headers and the headers of classes the library does not export. Users of
# <target> see the public folders only; <target>_private (an INTERFACE target) adds the private
# folders, for tests that reach internals. The target property TKW_PUBLIC_HEADER_DIRS lists the
# public folders for the install rules.
function(tkw_add_layered_library target)
  cmake_parse_arguments(ARG "" "EXPORT_NAME" "LAYERS;LINK" ${ARGN})
  set(export_dir ${CMAKE_CURRENT_BINARY_DIR}/include)

  add_library(${target} SHARED)
  tkw_apply_defaults(${target})
  tkw_link_no_undefined(${target})
  # the library has objects only; moc runs on the folders' own targets
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
  generate_export_header(${target} BASE_NAME ${ARG_EXPORT_NAME} EXPORT_FILE_NAME ${export_dir}/${target}_export.h)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${export_dir}>)
  target_link_libraries(${target} PUBLIC ${ARG_LINK})

  add_library(${target}_private INTERFACE)
  target_link_libraries(${target}_private INTERFACE ${target})

  set(visible ${export_dir})
  set(public_dirs)
  foreach(layer IN LISTS ARG_LAYERS)
    get_filename_component(dir ${layer} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT IS_DIRECTORY ${dir})
      message(FATAL_ERROR "${target}: the layer ${layer} is not a folder")
    endif()
    list(APPEND public_dirs ${dir})
    list(APPEND visible ${dir})
    if(IS_DIRECTORY ${dir}/private)
      list(APPEND visible ${dir}/private)
      target_include_directories(${target}_private INTERFACE $<BUILD_INTERFACE:${dir}/private>)
    endif()

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
      continue()  # a folder of interfaces only
    endif()
    get_filename_component(name ${layer} NAME)
    set(part ${target}_${name})
    add_library(${part} OBJECT ${sources})
    tkw_apply_defaults(${part})
    set_target_properties(${part} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_definitions(${part} PRIVATE ${target}_EXPORTS)
    target_include_directories(${part} PRIVATE ${visible})
    target_link_libraries(${part} PRIVATE ${ARG_LINK})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${part}>)
    tkw_refresh_moc(${part} "${sources}")
  endforeach()

  foreach(dir IN LISTS public_dirs)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}>)
  endforeach()
  set_property(TARGET ${target} PROPERTY TKW_PUBLIC_HEADER_DIRS ${public_dirs})
endfunction()
