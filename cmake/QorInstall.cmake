# What `cmake --install` puts into the prefix, read from the layer table (cmake/QorLayers.cmake) so
# that a folder that moves, or a library that is added, needs no rule of its own:
# - every library of the table (its row's target and the ALSO targets) under lib/, libqoripc.so.1
#   and the terminal's stand-in libraries with their SONAMEs, exported as the CMake package `qor`
#   (lib/cmake/qor: find_package(qor CONFIG), targets qor::<name>); a consumer gets the include
#   folder, the link order and the outside libraries (found again by qorConfig.cmake) from them;
#   each library is also a component of the package (find_package(qor CONFIG COMPONENTS qoripc)):
#   a consumer that names its components needs only their outside libraries;
# - every header of an installed library's rows under include/qor/, at the path the code includes
#   it by (src/ left off: "common/base/log.h", "aztec/src/encode_aztec.h"), and the headers the
#   build tree makes for a library (Duktape's);
# - the programs of the table under bin/, finding their shared libraries in ../lib;
# - lib/pkgconfig/qoripc.pc for libqoripc.so.1;
# - the viewer's sample terminal, gui.ini and dialog under share/qor (viewer/CMakeLists.txt).
# A tree built with sanitizers installs libraries that need the sanitizers' runtimes: their package
# and qoripc.pc carry the sanitizer link flags. The ThreadSanitizer, armhf and fuzz trees leave
# libraries out of `all`: build the target qor_installed before installing from them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qor)
set(QOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qor)

# qor_not_installed(<target>...)
#   Targets of the table that stay in the build tree: test variants and the tools' own helpers.
function(qor_not_installed)
  set_property(TARGET ${ARGN} PROPERTY QOR_NOT_INSTALLED TRUE)
endfunction()

# How a consumer finds each outside library that an installed target links as an imported target
# (one that is linked by a plain name or path needs nothing).
set(QOR_FIND_Threads::Threads "find_dependency(Threads)")
set(QOR_FIND_Boost::boost "find_dependency(Boost 1.74)")
set(QOR_FIND_ZLIB::ZLIB "find_dependency(ZLIB)")
set(QOR_FIND_PNG::PNG "find_dependency(PNG 1.6)")
set(QOR_FIND_JPEG::JPEG "find_dependency(JPEG)")
set(QOR_FIND_GIF::GIF "find_dependency(GIF 5)")
set(QOR_FIND_TIFF::TIFF "find_dependency(TIFF)")
set(QOR_FIND_Freetype::Freetype "find_dependency(Freetype)")
set(QOR_FIND_X11::X11 "find_dependency(X11)")
set(QOR_FIND_PkgConfig::FRIBIDI "find_dependency(PkgConfig)\npkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)")
set(QOR_FIND_PkgConfig::QRENCODE "find_dependency(PkgConfig)\npkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)")

# The outside libraries each installed library needs with everything it links, for the components
# of the package: sets QOR_COMPONENT_NEEDS (the lists, as qorConfig.cmake code) in the caller. Read
# before the install rewrites the link interfaces.
function(_qor_component_needs installed)
  foreach(target ${installed})
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    set(outside_${target})
    set(uses_${target})
    foreach(item ${links})
      string(REGEX MATCHALL "[A-Za-z0-9_]+::[A-Za-z0-9_]+" names "${item}")
      list(APPEND outside_${target} ${names})
      string(REGEX REPLACE "[A-Za-z0-9_]+::[A-Za-z0-9_]+" "" rest "${item}")
      string(REGEX MATCHALL "[A-Za-z0-9_]+" words "${rest}")
      foreach(word ${words})
        if(word IN_LIST installed)
          list(APPEND uses_${target} ${word})
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(code "")
  foreach(target ${installed})
    set(reached ${target})
    set(todo ${target})
    set(needs)
    while(todo)
      list(POP_FRONT todo current)
      list(APPEND needs ${outside_${current}})
      foreach(used ${uses_${current}})
        if(NOT used IN_LIST reached)
          list(APPEND reached ${used})
          list(APPEND todo ${used})
        endif()
      endforeach()
    endwhile()
    list(REMOVE_DUPLICATES needs)
    list(SORT needs)
    list(JOIN needs " " needs)
    string(APPEND code "set(_qor_needs_${target} ${needs})\n")
  endforeach()
  set(QOR_COMPONENT_NEEDS "${code}" PARENT_SCOPE)
endfunction()

# A path of the source or build tree: usable in the build tree only.
function(_qor_in_tree path out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(root ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    string(FIND "${path}/" "${root}/" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The usage requirements of an installed library as the prefix has them: its folders of the trees
# become include/qor, target names inside generator expressions get the namespace (the export
# rewrites plain names and $<LINK_ONLY:name> only), and a sanitized library asks for its runtime.
# The imported targets it links are added to the list named `imported_var`.
function(_qor_install_interface target installed imported_var)
  set(found ${${imported_var}})
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
    get_target_property(dirs ${target} ${property})
    if(NOT dirs)
      continue()
    endif()
    set(moved FALSE)
    set(result)
    foreach(dir ${dirs})
      _qor_in_tree("${dir}" in_tree)
      if(in_tree AND NOT dir MATCHES "\\$<")
        list(APPEND result "$<BUILD_INTERFACE:${dir}>")
        set(moved TRUE)
        # headers the build makes (not in the source tree) go to the include folder as they are
        string(FIND "${dir}/" "${PROJECT_BINARY_DIR}/" in_build)
        if(in_build EQUAL 0 AND property STREQUAL "INTERFACE_INCLUDE_DIRECTORIES")
          file(GLOB made LIST_DIRECTORIES false ${dir}/*.h)
          install(FILES ${made} DESTINATION ${QOR_INSTALL_INCLUDEDIR})
        endif()
      else()
        list(APPEND result "${dir}")
      endif()
    endforeach()
    if(moved AND property STREQUAL "INTERFACE_INCLUDE_DIRECTORIES")
      list(APPEND result "$<INSTALL_INTERFACE:${QOR_INSTALL_INCLUDEDIR}>")
    endif()
    set_target_properties(${target} PROPERTIES ${property} "${result}")
  endforeach()

  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(links)
    set(result)
    foreach(item ${links})
      string(REGEX MATCHALL "[A-Za-z0-9_]+::[A-Za-z0-9_]+" names "${item}")
      # outside libraries are imported targets (X::Y), which may be seen in their folder only
      list(APPEND found ${names})
      if(item MATCHES "\\$<" AND NOT item MATCHES "^\\$<LINK_ONLY:[^$<>,]+>$")
        set(prefixed "${item}")
        foreach(other ${installed})
          string(REGEX REPLACE "([:,])${other}([,>])" "\\1qor::${other}\\2" prefixed "${prefixed}")
        endforeach()
        list(APPEND result "$<BUILD_INTERFACE:${item}>" "$<INSTALL_INTERFACE:${prefixed}>")
      else()
        list(APPEND result "${item}")
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${result}")
  endif()

  get_target_property(type ${target} TYPE)
  get_target_property(options ${target} LINK_OPTIONS)
  if(options AND NOT type STREQUAL "INTERFACE_LIBRARY")
    foreach(option ${options})
      if(option MATCHES "^-fsanitize=")
        set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_OPTIONS "$<INSTALL_INTERFACE:${option}>")
      endif()
    endforeach()
  endif()
  set(${imported_var} ${found} PARENT_SCOPE)
endfunction()

# Call once every target is defined: the install rules of the whole tree.
function(qor_install_rules)
  qor_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(libraries)
  set(programs)
  foreach(target ${targets})
    get_property(row GLOBAL PROPERTY QOR_ROW_OF_${target})
    get_target_property(skip ${target} QOR_NOT_INSTALLED)
    if(NOT row OR skip)
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND programs ${target})
    elseif(type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$")
      list(APPEND libraries ${target})
    endif()
  endforeach()

  _qor_component_needs("${libraries}")
  set(outside)
  foreach(target ${libraries})
    _qor_install_interface(${target} "${libraries}" outside)
  endforeach()
  install(TARGETS ${libraries} EXPORT qorTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/qor-objects)
  set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # the headers of every row whose library is installed, grouped by the folder they go to
  qor_rows_of_files(${PROJECT_SOURCE_DIR} files folders)
  set(destinations)
  foreach(file ${files})
    if(NOT file MATCHES "\\.h$" OR NOT DEFINED row_of_${file})
      continue()
    endif()
    get_property(library GLOBAL PROPERTY QOR_LAYER_${row_of_${file}}_TARGET)
    if(NOT library IN_LIST libraries)
      continue()
    endif()
    string(REGEX REPLACE "^src/" "" relative "${file}")
    get_filename_component(folder "${relative}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    list(APPEND destinations ${folder})
    list(APPEND headers_${key} ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  list(REMOVE_DUPLICATES destinations)
  foreach(folder ${destinations})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    install(FILES ${headers_${key}} DESTINATION ${QOR_INSTALL_INCLUDEDIR}/${folder})
  endforeach()

  # the package: its components with the outside libraries each needs, those of the components
  # asked for found again, then the targets
  list(REMOVE_DUPLICATES outside)
  list(SORT outside)
  set(QOR_COMPONENTS ${libraries})
  list(SORT QOR_COMPONENTS)
  list(JOIN QOR_COMPONENTS " " QOR_COMPONENTS)
  set(QOR_FIND_DEPENDENCIES "")
  foreach(name ${outside})
    if(NOT DEFINED QOR_FIND_${name})
      message(FATAL_ERROR "cmake/QorInstall.cmake: an installed library links ${name}; say how qorConfig.cmake finds it (QOR_FIND_${name})")
    endif()
    string(REPLACE "\n" "\n  " find "${QOR_FIND_${name}}")
    string(APPEND QOR_FIND_DEPENDENCIES "if(\"${name}\" IN_LIST _qor_needs)\n  ${find}\nendif()\n")
  endforeach()
  install(EXPORT qorTargets NAMESPACE qor:: DESTINATION ${QOR_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qorConfig.cmake.in
    ${PROJECT_BINARY_DIR}/qorConfig.cmake INSTALL_DESTINATION ${QOR_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/qorConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/qorConfig.cmake ${PROJECT_BINARY_DIR}/qorConfigVersion.cmake
    DESTINATION ${QOR_INSTALL_CMAKEDIR})

  # pkg-config: libqoripc.so.1 (relocatable: the prefix is found from the file's own folder)
  if(TARGET qoripc_shared AND qoripc_shared IN_LIST libraries)
    get_target_property(QOR_IPC_VERSION qoripc_shared VERSION)
    set(QOR_IPC_LIBS_SANITIZE "")
    get_target_property(options qoripc_shared LINK_OPTIONS)
    foreach(option ${options})
      if(option MATCHES "^-fsanitize=")
        string(APPEND QOR_IPC_LIBS_SANITIZE " ${option}")
      endif()
    endforeach()
    set(QOR_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
    set(QOR_PC_INCLUDEDIR ${QOR_INSTALL_INCLUDEDIR})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/qoripc.pc.in ${PROJECT_BINARY_DIR}/qoripc.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/qoripc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endif()

  # what a partial tree must build before it installs (in the full tree, `all` has it)
  add_custom_target(qor_installed)
  foreach(target ${libraries} ${programs})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(qor_installed ${target})
    endif()
  endforeach()
endfunction()
