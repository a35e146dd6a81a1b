# Warnings for every target of the project (third-party code is not ours to warn about). The ASan
# tree, which every test run builds, turns them into errors, so none is added unnoticed; headers of
# other projects come in as system includes there (imported targets are; a plain folder of headers
# is given with SYSTEM), so their warnings never count.
function(qor_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wformat=2 -Wnon-virtual-dtor -Wno-unused-parameter)
  if(QOR_SANITIZE)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
