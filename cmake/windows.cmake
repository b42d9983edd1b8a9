# The Windows build (included by the top-level CMakeLists.txt): tarnwick-cli.exe and
# tarnwick-samples.exe, each with the application manifest that gives it the UTF-8 code page
# and long paths, and the unit and command-line tests that run under Wine.
enable_language(RC)
set(TARNWICK_MANIFEST_RC ${CMAKE_SOURCE_DIR}/resources/windows/tarnwick_manifest.rc)

file(GLOB TARNWICK_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
add_executable(tarnwick-cli ${TARNWICK_CLI_SOURCES} ${TARNWICK_MANIFEST_RC})
target_link_libraries(tarnwick-cli PRIVATE tarnwick_core)

add_executable(tarnwick-samples samples/make_samples.cpp ${TARNWICK_MANIFEST_RC})
target_link_libraries(tarnwick-samples PRIVATE tarnwick_sample_makers)

if(TARNWICK_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
