# Each wrong-way include, an include of a header the layer table does not know, and an include that
# closes a circle of files, added alone to a scratch copy of the tree, fails
# scripts/check-layering.sh with lines that name the file and line (@AT@), the header and both rows
# or the circle (each text between "|" must be said); the copy without it passes, and so does the
# copy with all the allowed includes.
#   cmake -DSOURCE=<checkout> -DSCRATCH=<scratch folder> -P wrong_way_includes.cmake
#        file                                 added line                          the check says
set(cases
  "src/common/base/log.cpp"           "#include \"common/css/css.h\""           "check-layering: @AT@: qorbase includes \"common/css/css.h\" of qorstyle, which "
  "src/common/engine/block.cpp"       "#include \"template/ext_context.h\""   "check-layering: @AT@: qorengine includes \"template/ext_context.h\" of qortemplate, which "
  "src/common/engine/html_core.cpp"   "#include \"ipc/json.h\""                 "check-layering: @AT@: qorengine includes \"ipc/json.h\" of qoripc, which "
  "src/service/hooks.cpp"             "#include <FL/Enumerations.H>"            "check-layering: @AT@: qorgui includes <FL/Enumerations.H> of FLTKKeys, which "
  "src/template/ext_context.h"        "#include \"gui/htmlwidget.h\""           "check-layering: @AT@: qortemplate includes \"gui/htmlwidget.h\" of qorhtmlwidget, which "
  "src/common/base/log.cpp"           "#include \"common/html/entities.h\""     "check-layering: @AT@: qorbase includes \"common/html/entities.h\" of html, which "
  # the rows of FLTK's key numbers may not use the rest of FLTK
  "src/gui/pin/pin_notify.cpp"        "#include <FL/Fl.H>"                      "check-layering: @AT@: qorpin includes <FL/Fl.H> of FLTK, which qorpin may not use"
  # a header of no outside library and no system header of the table
  "src/common/base/log.cpp"           "#include <sqlite3.h>"                    "check-layering: @AT@: qorbase includes <sqlite3.h>, which is neither the tree's, nor an outside library's"
  "viewer/port/command_port.cpp"      "#include \"nosuch/header.h\""            "check-layering: @AT@: viewerport includes \"nosuch/header.h\", which is neither the tree's"
  # log.cpp includes string_helpers.h: a header and its source count as one file
  "src/common/base/string_helpers.cpp" "#include \"common/base/log.h\""          "include-graph: files include each other in a circle: src/common/base/log -> src/common/base/string_helpers -> src/common/base/log|@AT@ includes \"common/base/log.h\")")

# Includes the check lets through: system headers (C, C++, POSIX, Linux) in any row, FLTK's key
# numbers where a row may use them or all of FLTK.
#        file                                 added line
set(allowed
  "src/common/base/log.cpp"           "#include <cstdio>"
  "src/common/base/log.cpp"           "#include <stdatomic.h>"
  "src/ipc/channel.cpp"               "#include <sys/socket.h>"
  "viewer/port/command_port.cpp"      "#include <linux/netlink.h>"
  "viewer/port/command_port.cpp"      "#include <linux/sock_diag.h>"
  "viewer/port/command_port.cpp"      "#include <linux/inet_diag.h>"
  "src/gui/pin/pin_notify.cpp"        "#include <FL/Enumerations.H>"
  "src/gui/widgets/timer.cpp"         "#include <FL/Enumerations.H>")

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
# appends `line` to the scratch copy of `file` and runs the check; the file is put back after
function(check_with file line number_var out_var status_var)
  file(READ ${SCRATCH}/${file} text)
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks number)
  math(EXPR number "${number} + 2")
  file(APPEND ${SCRATCH}/${file} "\n${line}\n")
  check(out status)
  file(COPY_FILE ${SOURCE}/${file} ${SCRATCH}/${file})
  set(${number_var} ${number} PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${status_var} ${status} PARENT_SCOPE)
endfunction()

set(failed 0)
list(LENGTH allowed length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET allowed ${i} file)
  list(GET allowed ${j} line)
  file(APPEND ${SCRATCH}/${file} "\n${line}\n")
endforeach()
check(out status)
if(NOT status EQUAL 0)
  message(NOTICE "the allowed includes fail the check (${status}):\n${out}")
  math(EXPR failed "${failed} + 1")
endif()
foreach(i RANGE 0 ${last} 2)
  list(GET allowed ${i} file)
  file(COPY_FILE ${SOURCE}/${file} ${SCRATCH}/${file})
endforeach()
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} file)
  list(GET cases ${j} line)
  list(GET cases ${k} says)
  check_with(${file} "${line}" number out status)
  string(REPLACE "@AT@" "${file}:${number}" says "${says}")
  string(REPLACE "|" ";" wants "${says}")
  foreach(want ${wants})
    string(FIND "${out}" "${want}" at)
    if(status EQUAL 0 OR at EQUAL -1)
      message(NOTICE "case ${file} + ${line}: want exit status not 0 and \"${want}\"; got ${status}:\n${out}")
      math(EXPR failed "${failed} + 1")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed} wrong-way includes or circles passed the check or were not named, or allowed includes failed it")
endif()
