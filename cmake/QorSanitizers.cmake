# Sanitizer flags apply to the whole build tree so that libraries and tests agree.
if(QOR_SANITIZE AND QOR_TSAN)
  message(FATAL_ERROR "QOR_SANITIZE and QOR_TSAN cannot be combined")
endif()
if(QOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QOR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(QOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QOR_FUZZ needs clang (CXX=clang++)")
  endif()
  # Undefined behaviour ends a fuzz run as a crash does (Duktape's own source is built without the
  # pointer-overflow check, src/script/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(QOR_FUZZ_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1")
endif()

# qor_toolkit_leak_suppressions(<target> <PRIVATE|INTERFACE>)
#   In the sanitizer tree, LeakSanitizer's suppressions of the toolkit libraries' lifetime caches
#   (tests/support/toolkit_leaks.cpp) for a program that opens the X display: PRIVATE for a program,
#   INTERFACE for the test support library whose every suite does. The object goes into each program
#   itself (the runtime looks for the function in the program, and an archive member defining it
#   would never be pulled in); no library carries it.
function(qor_toolkit_leak_suppressions target scope)
  if(QOR_SANITIZE)
    target_sources(${target} ${scope} ${PROJECT_SOURCE_DIR}/tests/support/toolkit_leaks.cpp)
  endif()
endfunction()
