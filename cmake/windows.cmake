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

# tarnwick.exe, the Win32 window over dialog/. Its icon is drawn by the icon renderer of a Linux
# build, which scripts/build-windows builds first and names here.
set(TARNWICK_ICON_RENDERER "" CACHE FILEPATH "tarnwick-render-icons of a Linux build, for the window's icon")
if(TARNWICK_ICON_RENDERER)
  set(TARNWICK_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
  add_custom_command(OUTPUT ${TARNWICK_ICON_DIR}/tarnwick.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_ICON_DIR}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${TARNWICK_ICON_RENDERER} --ico ${TARNWICK_ICON_DIR}/tarnwick.ico 16 24 32 48 64 128 256
    DEPENDS ${TARNWICK_ICON_RENDERER}
    COMMENT "Drawing the window's icon")
  file(GLOB TARNWICK_WIN32_SOURCES CONFIGURE_DEPENDS win32/*.cpp)
  add_executable(tarnwick WIN32 ${TARNWICK_WIN32_SOURCES} win32/tarnwick.rc)
  set_source_files_properties(win32/tarnwick.rc PROPERTIES
    OBJECT_DEPENDS "${TARNWICK_ICON_DIR}/tarnwick.ico;${CMAKE_SOURCE_DIR}/win32/tarnwick_window.manifest;${CMAKE_SOURCE_DIR}/resources/resource.h")
  target_include_directories(tarnwick PRIVATE ${TARNWICK_ICON_DIR})
  target_link_options(tarnwick PRIVATE -municode)
  target_link_libraries(tarnwick PRIVATE tarnwick_dialog comctl32 comdlg32 gdi32 winmm advapi32 shell32 ole32)
endif()
