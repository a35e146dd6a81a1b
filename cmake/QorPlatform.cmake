# 32-bit targets (the terminal program runs on 32-bit ARM) get 64-bit file
# offsets and times, as 64-bit targets have them: files beyond 2 GiB and times
# past 2038 work the same on both.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
