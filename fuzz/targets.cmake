# The fuzz executables; included from this folder's CMakeLists.txt or from attach.cmake.
set(fuzz_dir "${CMAKE_CURRENT_LIST_DIR}")

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(STATUS "Fuzz targets need clang (compiler is ${CMAKE_CXX_COMPILER_ID}); not built")
  return()
endif()

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer")
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] NORVALE_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT NORVALE_HAVE_LIBFUZZER)
  message(STATUS "clang has no libFuzzer runtime (Debian: libclang-rt-14-dev); fuzz targets not built")
  return()
endif()

# Coverage feedback from every library the readers use, not only from the fuzz entry points.
target_compile_options(norvale_options INTERFACE -fsanitize=fuzzer-no-link)

foreach(name fuzz_manifest_reader fuzz_comparison_reader)
  add_executable(${name} "${fuzz_dir}/${name}.cpp")
  target_link_libraries(${name} PRIVATE norvale_options norvale_integrity Qt6::Core)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endforeach()
