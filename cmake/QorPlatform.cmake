# 32-bit targets (the terminal program runs on 32-bit ARM) get 64-bit file
# offsets and times, as 64-bit targets have them: files beyond 2 GiB and times
# past 2038 work the same on both.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()

# Native trees link with LLVM's linker: a test program under the sanitizers links in a third of the
# time of the default linker, and the test trees link a few hundred programs. Cross builds keep the
# toolchain's own linker, which knows its target's library folders.
if(NOT CMAKE_CROSSCOMPILING)
  find_program(QOR_LLD ld.lld)
  if(QOR_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
