# Included through CMAKE_PROJECT_INCLUDE by scripts/bench: defines the benchmark targets in a build
# of the main project once all its libraries exist, unless the project already added this folder.
set(NORVALE_BENCH_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(norvale_attach_bench)
  if(NOT TARGET norvale_bench)
    include("${NORVALE_BENCH_DIR}/targets.cmake")
  endif()
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
  cmake_language(DEFER CALL norvale_attach_bench)
endif()
