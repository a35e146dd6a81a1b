# Warnings for every target of the project (third-party code is not ours to warn about).
function(qor_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wformat=2 -Wnon-virtual-dtor -Wno-unused-parameter)
endfunction()
