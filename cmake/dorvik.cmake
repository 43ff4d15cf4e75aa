# Shared target helpers. Non-UI libraries must never reach Qt Widgets: dorvik_library checks it.
set(DORVIK_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# dorvik_library(NAME SOURCES ... LINKS ... [UI])
function(dorvik_library name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LINKS" ${ARGN})
  list(FILTER ARG_SOURCES INCLUDE REGEX "\\.(cpp|qrc)$")
  if(NOT ARG_SOURCES)
    # An area with no code yet still exists, so that later areas can link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${DORVIK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(NOT ARG_UI)
    foreach(dep IN LISTS ARG_LINKS)
      if(dep MATCHES "Widgets|_ui$")
        message(FATAL_ERROR "${name} is a non-UI library and may not link ${dep}")
      endif()
    endforeach()
    set_target_properties(${name} PROPERTIES DORVIK_NON_UI TRUE)
  endif()
endfunction()

# dorvik_test(NAME SOURCES ... LINKS ... [UI]): one GoogleTest binary registered with CTest. Without
# UI it runs under a QCoreApplication main and may not reach Qt Widgets.
function(dorvik_test name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${DORVIK_WARNINGS})
  if(ARG_UI)
    set(main dorvik_testmain_widgets)
  else()
    set(main dorvik_testmain_core)
    set_target_properties(${name} PROPERTIES DORVIK_NON_UI TRUE)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} ${main} GTest::gtest GTest::gmock)
  # The test main makes the platform offscreen itself. One variable only: discovery splits a
  # list of them into separate properties.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "DORVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# dorvik_area(NAME DIR LINKS ... [UI]): a library from every .cpp under DIR (not its ui/ folder
# unless UI), so a new file needs no list edit.
function(dorvik_area name dir)
  cmake_parse_arguments(ARG "UI" "" "LINKS" ${ARGN})
  if(ARG_UI)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    dorvik_library(${name} UI SOURCES ${srcs} LINKS ${ARG_LINKS})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    dorvik_library(${name} SOURCES ${srcs} LINKS ${ARG_LINKS})
  endif()
endfunction()
