# Each wrong-way link of the scratch tree link_table/ (one per case), and a circle in the table, fails
# configure with a message that names both rows; the tree without them configures.
#   cmake -DSOURCE=<checkout> -DSCRATCH=<scratch folder> -P wrong_way_links.cmake
#        case        configure says
set(cases
  "upward"   "layering: qorbase links qorstyle: the layer table cmake/QorLayers.cmake does not let qorbase use qorstyle (qorstyle uses qorbase: the link would close a circle)"
  "sideways" "layering: ui_adapt links qorwidgets: the layer table cmake/QorLayers.cmake does not let ui_adapt use qorwidgets"
  "toolkit"  "layering: qorgui links /usr/lib/libfltk.so: the layer table cmake/QorLayers.cmake does not let qorgui use FLTK"
  "keys_only" "layering: qorpin links /usr/lib/libfltk.so: the layer table cmake/QorLayers.cmake does not let qorpin use FLTK"
  "unknown"  "layering: qorstyle links nosuchlib, which is no target and no outside library of cmake/QorLayers.cmake"
  "no_row"   "layering: target qornew"
  "circle"   "cmake/QorLayers.cmake: the layers run in a circle: scratch_low -> scratch_high -> scratch_low")

function(configure case out_var status_var)
  file(REMOVE_RECURSE ${SCRATCH}/${case})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/link_table -B ${SCRATCH}/${case}
                          -DQOR_SOURCE_DIR=${SOURCE} -DCASE=${case}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  # CMake wraps its error messages
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${status_var} ${status} PARENT_SCOPE)
endfunction()

configure(none out status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scratch tree fails configure without a wrong link:\n${out}")
endif()
set(failed 0)
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} case)
  list(GET cases ${j} says)
  configure(${case} out status)
  string(FIND "${out}" "${says}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(NOTICE "case ${case}: want a failed configure saying \"${says}\"; got ${status}:\n${out}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed} wrong-way links passed configure or were not named")
endif()
