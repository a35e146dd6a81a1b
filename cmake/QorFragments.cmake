# Folders shared by several concerns keep one small <concern>.cmake file each;
# the folder's CMakeLists includes them all, in name order.
macro(qor_include_fragments)
  file(GLOB _qor_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _qor_fragments)
  foreach(_qor_fragment IN LISTS _qor_fragments)
    include(${_qor_fragment})
  endforeach()
endmacro()
