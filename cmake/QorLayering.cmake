# Layering that fails when broken. A static library links only what its objects need, so a call that
# points the wrong way (a lower layer calling a higher one) goes unnoticed as long as no program pulls
# in the object that makes it. qor_layering_checks() makes one small program per library of the
# project that links the library whole (every object, --whole-archive) with nothing but what the
# library declares it links: a call into an undeclared library fails that link, in every full build
# of the tree. Each program is also a ctest test (label "layering") that runs the library's static
# initialisers. scripts/check-layering.sh adds the include rules that no link can see.

# qor_program_supplies(<library> <stand-in>...)
#   For a library that calls functions its program defines (the PIN pad functions of qorpin, say: a
#   call upwards that the program binds on purpose), the libraries that stand in for the program in
#   its layering check. Nothing else links them through this.
function(qor_program_supplies target)
  set_property(TARGET ${target} APPEND PROPERTY QOR_PROGRAM_SUPPLIES ${ARGN})
endfunction()

# The targets defined in `dir` and the directories below it.
function(qor_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qor_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One check per static or shared library named qor*; call it once every library is defined.
# Not in a partial tree (cmake/QorTargets.cmake): the full tree checks every library once.
function(qor_layering_checks)
  if(QOR_PARTIAL_TREE)
    return()
  endif()
  qor_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT target MATCHES "^qor" OR NOT (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY"))
      continue()
    endif()
    set(check layering_${target})
    add_executable(${check} ${PROJECT_SOURCE_DIR}/cmake/layering_main.cpp)
    if(type STREQUAL "STATIC_LIBRARY")
      # every object of the library, then what the library declares (its usage requirements)
      target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
    else()
      target_link_libraries(${check} PRIVATE ${target})
    endif()
    get_target_property(supplies ${target} QOR_PROGRAM_SUPPLIES)
    if(supplies)
      target_link_libraries(${check} PRIVATE ${supplies})
    endif()
    set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layering)
    if(QOR_TESTS OR QOR_FUZZ)
      add_test(NAME ${check} COMMAND ${check})
      set_tests_properties(${check} PROPERTIES LABELS layering)
    endif()
  endforeach()
endfunction()
