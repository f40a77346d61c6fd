# The benchmark executables; included from this folder's CMakeLists.txt or from attach.cmake.
add_executable(norvale_bench "${CMAKE_CURRENT_LIST_DIR}/bench_scan_hash.cpp")
target_link_libraries(norvale_bench PRIVATE norvale_options norvale_integrity norvale_core Qt6::Core)
set_target_properties(norvale_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
