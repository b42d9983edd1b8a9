# The Windows build (included by the top-level CMakeLists.txt): tarnwick-cli.exe and
# tarnwick-samples.exe, each with the application manifest that gives it the UTF-8 code page
# and long paths, and the unit and command-line tests that run under Wine. Every program
# carries version information made from the one version number of project().
enable_language(RC)
set(TARNWICK_MANIFEST_RC ${CMAKE_SOURCE_DIR}/resources/windows/tarnwick_manifest.rc)

# tarnwick_version_info(PROGRAM DESCRIPTION): PROGRAM's version information, with DESCRIPTION
# as the description Explorer and the task manager show.
function(tarnwick_version_info program description)
  set(TARNWICK_PROGRAM ${program})
  set(TARNWICK_FILE_DESCRIPTION ${description})
  set(rc ${CMAKE_BINARY_DIR}/version/${program}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/resources/windows/version.rc.in ${rc} @ONLY)
  target_sources(${program} PRIVATE ${rc})
endfunction()

file(GLOB TARNWICK_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
add_executable(tarnwick-cli ${TARNWICK_CLI_SOURCES} ${TARNWICK_MANIFEST_RC})
target_link_libraries(tarnwick-cli PRIVATE tarnwick_core)
tarnwick_version_info(tarnwick-cli "Tarnwick command-line tool")

add_executable(tarnwick-samples samples/make_samples.cpp ${TARNWICK_MANIFEST_RC})
target_link_libraries(tarnwick-samples PRIVATE tarnwick_sample_makers)
tarnwick_version_info(tarnwick-samples "Tarnwick sample file maker")

if(TARNWICK_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()

# tarnwick.exe, the Win32 window over dialog/. The program's icon, in all three programs, is
# drawn by the icon renderer of a Linux build, which scripts/build-windows builds first and
# names here.
set(TARNWICK_ICON_RENDERER "" CACHE FILEPATH "tarnwick-render-icons of a Linux build, for the programs' icon")
if(TARNWICK_ICON_RENDERER)
  set(TARNWICK_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
  add_custom_command(OUTPUT ${TARNWICK_ICON_DIR}/tarnwick.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_ICON_DIR}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${TARNWICK_ICON_RENDERER} --ico ${TARNWICK_ICON_DIR}/tarnwick.ico 16 24 32 48 64 128 256
    DEPENDS ${TARNWICK_ICON_RENDERER}
    COMMENT "Drawing the program's icon")
  # One target draws it for the three programs, so that a parallel build draws it once.
  add_custom_target(tarnwick_icon DEPENDS ${TARNWICK_ICON_DIR}/tarnwick.ico)
  file(GLOB TARNWICK_WIN32_SOURCES CONFIGURE_DEPENDS win32/*.cpp)
  add_executable(tarnwick WIN32 ${TARNWICK_WIN32_SOURCES} win32/tarnwick.rc)
  set_source_files_properties(win32/tarnwick.rc PROPERTIES
    OBJECT_DEPENDS "${TARNWICK_ICON_DIR}/tarnwick.ico;${CMAKE_SOURCE_DIR}/win32/tarnwick_window.manifest;${CMAKE_SOURCE_DIR}/resources/resource.h")
  target_include_directories(tarnwick PRIVATE ${TARNWICK_ICON_DIR})
  target_link_options(tarnwick PRIVATE -municode)
  target_link_libraries(tarnwick PRIVATE tarnwick_dialog comctl32 comdlg32 gdi32 winmm advapi32 shell32 ole32 uuid)
  tarnwick_version_info(tarnwick "Tarnwick")
  set(icon_rc ${CMAKE_SOURCE_DIR}/resources/windows/tarnwick_icon.rc)
  set_source_files_properties(${icon_rc} PROPERTIES OBJECT_DEPENDS ${TARNWICK_ICON_DIR}/tarnwick.ico)
  foreach(program tarnwick tarnwick-cli tarnwick-samples)
    add_dependencies(${program} tarnwick_icon)
  endforeach()
  # The window's own resources name the icon already.
  foreach(program tarnwick-cli tarnwick-samples)
    target_sources(${program} PRIVATE ${icon_rc})
    target_include_directories(${program} PRIVATE ${TARNWICK_ICON_DIR})
  endforeach()
endif()
