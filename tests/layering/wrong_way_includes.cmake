# Each wrong-way include, added alone to a scratch copy of the tree, fails scripts/check-layering.sh
# with a line that names the file, the header and both rows; the copy without it passes.
#   cmake -DSOURCE=<checkout> -DSCRATCH=<scratch folder> -P wrong_way_includes.cmake
#        file                                 added line                        the check says
set(cases
  "src/common/base/log.cpp"           "#include \"common/css/css.h\""           "qorbase includes \"common/css/css.h\" of qorstyle"
  "src/common/engine/block.cpp"       "#include \"template/ext_context.h\""   "qorengine includes \"template/ext_context.h\" of qortemplate"
  "src/common/engine/html_core.cpp"   "#include \"ipc/json.h\""                 "qorengine includes \"ipc/json.h\" of qoripc"
  "src/service/hooks.cpp"             "#include <FL/Enumerations.H>"            "qorgui includes <FL/Enumerations.H> of FLTK"
  "src/template/ext_context.h"        "#include \"gui/htmlwidget.h\""           "qortemplate includes \"gui/htmlwidget.h\" of qorhtmlwidget"
  "src/common/base/log.cpp"           "#include \"common/html/entities.h\""     "qorbase includes \"common/html/entities.h\" of html")

# the copy: the check, its table and every top folder the table names
include(${SOURCE}/cmake/QorLayering.cmake)
get_property(rows GLOBAL PROPERTY QOR_LAYERS)
set(folders cmake scripts)
foreach(row ${rows})
  get_property(in GLOBAL PROPERTY QOR_LAYER_${row}_IN)
  foreach(entry ${in})
    string(REGEX REPLACE "/.*" "" folder "${entry}")
    list(APPEND folders ${folder})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES folders)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
foreach(folder ${folders})
  file(COPY ${SOURCE}/${folder} DESTINATION ${SCRATCH})
endforeach()

function(check out_var status_var)
  execute_process(COMMAND ${SCRATCH}/scripts/check-layering.sh
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${status_var} ${status} PARENT_SCOPE)
endfunction()

check(out status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scratch copy fails the check before any include is added:\n${out}")
endif()
set(failed 0)
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} file)
  list(GET cases ${j} line)
  list(GET cases ${k} says)
  file(READ ${SCRATCH}/${file} text)
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks number)
  math(EXPR number "${number} + 2")
  file(APPEND ${SCRATCH}/${file} "\n${line}\n")
  check(out status)
  file(COPY_FILE ${SOURCE}/${file} ${SCRATCH}/${file})
  set(want "check-layering: ${file}:${number}: ${says}, which ")
  string(FIND "${out}" "${want}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(NOTICE "case ${file} + ${line}: want exit status not 0 and \"${want}\"; got ${status}:\n${out}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()

# Two files that include each other (a header and its source counted as one) fail too, the circle
# and the include that closes it named: string_helpers.cpp including log.h, whose log.cpp includes
# string_helpers.h.
set(file src/common/base/string_helpers.cpp)
file(READ ${SCRATCH}/${file} text)
string(REGEX MATCHALL "\n" breaks "${text}")
list(LENGTH breaks number)
math(EXPR number "${number} + 2")
file(APPEND ${SCRATCH}/${file} "\n#include \"common/base/log.h\"\n")
check(out status)
file(COPY_FILE ${SOURCE}/${file} ${SCRATCH}/${file})
foreach(want "include-graph: files include each other in a circle: src/common/base/log -> "
             "${file}:${number} includes \"common/base/log.h\"")
  string(FIND "${out}" "${want}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(NOTICE "circle case: want exit status not 0 and \"${want}\"; got ${status}:\n${out}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed} wrong-way includes or circles passed the check or were not named")
endif()
