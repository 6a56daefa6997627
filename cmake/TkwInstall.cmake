# Install rules and the package configuration, so that `cmake --install` lays out
#   bin/tkwhost
#   lib/libkds.so*, libprx.so*, libTKWService.so*      (the plug-in is loaded by file name)
#   include/TKWService/<target>/*.h                     (flat: the public headers and <target>_export.h)
#   share/TKWService/data                               (the install root and the samples)
#   lib/cmake/TKWService                                (find_package(TKWService))
# and another project can find_package(TKWService) and link TKWService::kds, ::prx or ::TKWService.
# Included after the targets exist.

# The host looks for its plug-in in <exe dir>/../lib; Debian's multiarch default for /usr
# (lib/x86_64-linux-gnu) would break that, so lib is the default here too.
set(CMAKE_INSTALL_LIBDIR lib CACHE PATH "Object code libraries (LIBDIR)")
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TKW_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/TKWService)
set(TKW_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/TKWService)
set(TKW_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/TKWService/data)
set(TKW_LIBRARY_TARGETS kds prx TKWService)

file(RELATIVE_PATH tkw_bin_to_lib ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

foreach(target IN LISTS TKW_LIBRARY_TARGETS)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    # the libraries sit side by side
    INSTALL_RPATH "$ORIGIN")
  # The public headers: the top-level *.h of the folders the target names, without the private *_p.h.
  get_target_property(header_dirs ${target} TKW_PUBLIC_HEADER_DIRS)
  if(NOT header_dirs)
    message(FATAL_ERROR "${target} names no public header folders (property TKW_PUBLIC_HEADER_DIRS)")
  endif()
  set(public_headers)
  foreach(dir IN LISTS header_dirs)
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    list(FILTER headers EXCLUDE REGEX "_p\\.h$")
    list(APPEND public_headers ${headers})
  endforeach()
  # the folder is flat: two public headers of one name would overwrite each other there
  set(names)
  foreach(header IN LISTS public_headers)
    get_filename_component(name ${header} NAME)
    if(name IN_LIST names)
      message(FATAL_ERROR "${target} has two public headers named ${name} (one is ${header})")
    endif()
    list(APPEND names ${name})
  endforeach()
  get_target_property(binary_dir ${target} BINARY_DIR)
  list(APPEND public_headers ${binary_dir}/include/${target}_export.h)
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${TKW_INSTALL_INCLUDEDIR}/${target}>)
  install(FILES ${public_headers} DESTINATION ${TKW_INSTALL_INCLUDEDIR}/${target} COMPONENT Development)
  # the same names inside the tree, so that a project built with add_subdirectory links as a consumer does
  add_library(TKWService::${target} ALIAS ${target})
endforeach()

install(TARGETS kds prx EXPORT TKWServiceTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development)
# a host loads the plug-in by its file name, so its unversioned name belongs to the run time
install(TARGETS TKWService EXPORT TKWServiceTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)

set_target_properties(tkwhost PROPERTIES INSTALL_RPATH "$ORIGIN/${tkw_bin_to_lib}")
install(TARGETS tkwhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${TKW_INSTALL_DATADIR} COMPONENT Runtime)

install(EXPORT TKWServiceTargets NAMESPACE TKWService:: DESTINATION ${TKW_INSTALL_CMAKEDIR} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TKWServiceConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TKWServiceConfig.cmake
  INSTALL_DESTINATION ${TKW_INSTALL_CMAKEDIR}
  PATH_VARS TKW_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TKWServiceConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TKWServiceConfig.cmake ${PROJECT_BINARY_DIR}/TKWServiceConfigVersion.cmake
  DESTINATION ${TKW_INSTALL_CMAKEDIR} COMPONENT Development)
