# The reference JPEG library wrapped for tests, benchmarks and the fuzz seed
# writer. Included by each of them; defined once.
if(NOT TARGET quorvel_jpeg_reference)
  pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
  add_library(quorvel_jpeg_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/JpegReference.cpp)
  target_include_directories(quorvel_jpeg_reference PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(quorvel_jpeg_reference PRIVATE ${QUORVEL_WARNINGS})
  target_link_libraries(quorvel_jpeg_reference PUBLIC PkgConfig::JPEG)
endif()
