# Until the common library has its text catalog, this stand-in serves the template
# library's tests, fuzzer and benchmark.
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/common/catalog.h AND NOT TARGET qortemplate_catalog_stand_in)
  add_library(qortemplate_catalog_stand_in STATIC ${CMAKE_CURRENT_LIST_DIR}/common/catalog.cpp)
  target_include_directories(qortemplate_catalog_stand_in PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(qortemplate PUBLIC qortemplate_catalog_stand_in)
endif()
