# qor_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [THREADS] [X11] [E2E] [HOST_ONLY])
#   A GoogleTest program registered with ctest. THREADS marks suites that start
#   threads. X11 marks suites that need an X display: label x11 (scripts/with-xvfb.sh runs
#   them). E2E marks the end-to-end suites: label e2e, run on the same private Xvfb and, where
#   cross-built, under qemu-arm in the armhf tree. The x11 and e2e tests hold the lock `display`:
#   one of them at a time, while the other suites run beside it; they are scheduled first, being
#   the longest chain of a run. The ThreadSanitizer tree builds the THREADS, X11 and E2E
#   suites only: the screen layer, the viewer and the roads reach threads of their own (the
#   console fed from script threads, the transport's callbacks, the toolkit's wake-up).
#   HOST_ONLY marks a suite of shared code that the cross-built (armhf) tree leaves out: one whose
#   code the terminal build does not run, or a long randomized or oracle run whose value does not
#   depend on the architecture (docs/ci.md states the rule).
function(qor_test)
  cmake_parse_arguments(T "THREADS;X11;E2E;HOST_ONLY" "NAME" "SOURCES;LIBS" ${ARGN})
  if((QOR_TSAN AND NOT (T_THREADS OR T_X11 OR T_E2E)) OR (CMAKE_CROSSCOMPILING AND T_HOST_ONLY))
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_property(TARGET ${T_NAME} PROPERTY QOR_SUITE TRUE)
  qor_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qortestsupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_precompile_headers(${T_NAME} REUSE_FROM qorgtestpch)
  # One label only: gtest_discover_tests flattens a list of labels.
  set(labels unit)
  set(display_lock)
  if(T_THREADS)
    set(labels threads)
  endif()
  if(T_X11)
    set(labels x11)
  endif()
  if(T_E2E)
    set(labels e2e)
  endif()
  if(T_X11 OR T_E2E)
    set(display_lock RESOURCE_LOCK display COST 1000)
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES LABELS "${labels}" ${display_lock} ENVIRONMENT "QOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qor_fuzzer(NAME <name> SOURCES <files...> [LIBS <targets...>] [RSS_MB <megabytes>] [STDERR_CLOSED])
#   A libFuzzer target; its seed corpus lives in fuzz/corpus/<name>. Under ctest
#   it runs for QOR_FUZZ_SECONDS, writing new inputs to the build tree only, within
#   RSS_MB of memory (2048 unless given). STDERR_CLOSED: the code under test prints on standard
#   error by design (libpng's default handlers); libFuzzer closes the target's standard error and
#   keeps its own output and the sanitizers' reports on a copy.
#   A second test, <name>_relative_corpus, runs it as a user would from a folder of their own with
#   corpus folders given by relative paths (fuzz/relative_corpus.sh): it must read every seed there.
function(qor_fuzzer)
  cmake_parse_arguments(F "STDERR_CLOSED" "NAME;RSS_MB" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RSS_MB)
    set(F_RSS_MB 2048)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  qor_warnings(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/work/${F_NAME})
  file(MAKE_DIRECTORY ${work})
  set(quiet)
  if(F_STDERR_CLOSED)
    set(quiet -close_fd_mask=2)
  endif()
  add_test(NAME ${F_NAME}
    COMMAND ${F_NAME} -max_total_time=${QOR_FUZZ_SECONDS} -rss_limit_mb=${F_RSS_MB} -timeout=10
            -print_final_stats=1 ${quiet} ${work} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${F_NAME})
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz ENVIRONMENT "UBSAN_OPTIONS=${QOR_FUZZ_UBSAN_OPTIONS}")
  add_test(NAME ${F_NAME}_relative_corpus
    COMMAND sh ${PROJECT_SOURCE_DIR}/fuzz/relative_corpus.sh $<TARGET_FILE:${F_NAME}>
            ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${F_NAME} ${CMAKE_CURRENT_BINARY_DIR}/relative/${F_NAME}
            -rss_limit_mb=${F_RSS_MB} -timeout=10 ${quiet})
  set_tests_properties(${F_NAME}_relative_corpus
    PROPERTIES LABELS fuzz ENVIRONMENT "UBSAN_OPTIONS=${QOR_FUZZ_UBSAN_OPTIONS}")
endfunction()

# qor_bench(NAME <name> SOURCES <files...> [LIBS <targets...>])
function(qor_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  qor_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${B_NAME} PRIVATE QOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# qor_plain_c(<target>)
#   A C target built without the tree's sanitizer and fuzzer flags: stand-ins for platform
#   libraries and the programs that a test preloads one of them into (a preloaded library would
#   come ahead of a sanitizer runtime).
function(qor_plain_c target)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS "")
  # GNU C: the stand-ins use the system interfaces beyond ISO C (POSIX, interface flags)
  set_target_properties(${target} PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS ON)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat=2)
endfunction()

# The ThreadSanitizer, armhf and fuzz trees each test a part of the code. In them `all` builds only
# the suites (qor_test), the fuzz targets and, in the armhf tree, the terminal program; a library or
# program is built there only when one of those links it or depends on it. The full tree (ASan)
# builds everything.
if(QOR_TSAN OR QOR_FUZZ OR CMAKE_CROSSCOMPILING)
  set(QOR_PARTIAL_TREE TRUE)
else()
  set(QOR_PARTIAL_TREE FALSE)
endif()

# Call once every target is defined.
function(qor_partial_tree_all)
  if(NOT QOR_PARTIAL_TREE)
    return()
  endif()
  set(kept ${PROJECT_SOURCE_DIR}/fuzz)
  if(CMAKE_CROSSCOMPILING)
    list(APPEND kept ${PROJECT_SOURCE_DIR}/terminal)
  endif()
  qor_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(suite ${target} QOR_SUITE)
    get_target_property(dir ${target} SOURCE_DIR)
    if(suite OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    set(keep FALSE)
    foreach(k ${kept})
      if(dir STREQUAL k OR dir MATCHES "^${k}/")
        set(keep TRUE)
      endif()
    endforeach()
    if(NOT keep)
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL TRUE)
    endif()
  endforeach()
endfunction()
