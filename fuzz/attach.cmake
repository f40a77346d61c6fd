# Included through CMAKE_PROJECT_INCLUDE by scripts/fuzz: defines the fuzz targets in a build of the
# main project once all its libraries exist, unless the project already added this folder.
set(NORVALE_FUZZ_DIR "${CMAKE_CURRENT_LIST_DIR}")
option(NORVALE_FUZZ "Build the libFuzzer targets of the record readers (needs clang)" OFF)

function(norvale_attach_fuzz)
  if(NORVALE_FUZZ AND NOT TARGET fuzz_manifest_reader)
    include("${NORVALE_FUZZ_DIR}/targets.cmake")
  endif()
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
  cmake_language(DEFER CALL norvale_attach_fuzz)
endif()
