# Shared target helpers. Non-UI targets must never reach Qt Widgets, however many links away:
# dorvik_layer_rules.cmake checks it when the whole tree is configured.
set(DORVIK_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# dorvik_library(NAME SOURCES ... LINKS ... [PRIVATE_LINKS ...] [UI]): LINKS are passed on to
# whoever links NAME (its headers include them); PRIVATE_LINKS only its own sources use.
function(dorvik_library name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  set(files ${ARG_SOURCES})
  list(FILTER ARG_SOURCES INCLUDE REGEX "\\.(cpp|qrc)$")
  if(NOT ARG_SOURCES)
    # An area with no code yet still exists, so that later areas can link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS} ${ARG_PRIVATE_LINKS})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${DORVIK_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
  list(FILTER files INCLUDE REGEX "\\.(cpp|h)$")
  set(absolute)
  foreach(f IN LISTS files)
    get_filename_component(f "${f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND absolute "${f}")
  endforeach()
  set_target_properties(${name} PROPERTIES DORVIK_FILES "${absolute}")
  set_property(GLOBAL APPEND PROPERTY DORVIK_LIBRARIES ${name})
  if(NOT ARG_UI)
    set_target_properties(${name} PROPERTIES DORVIK_NON_UI TRUE)
    set_property(GLOBAL APPEND PROPERTY DORVIK_NON_UI_TARGETS ${name})
  endif()
endfunction()

# dorvik_test(NAME SOURCES ... LINKS ... [UI|GUI]): one GoogleTest binary registered with CTest.
# Without UI it runs under a QCoreApplication main (a QGuiApplication with GUI, for libraries
# that draw text) and may not reach Qt Widgets.
function(dorvik_test name)
  cmake_parse_arguments(ARG "UI;GUI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${DORVIK_WARNINGS})
  if(DORVIK_TEST_OPTIMIZATION AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE ${DORVIK_TEST_OPTIMIZATION})
  endif()
  if(ARG_UI)
    set(main dorvik_testmain_widgets)
  else()
    set(main dorvik_testmain_core)
    if(ARG_GUI)
      set(main dorvik_testmain_gui)
    endif()
    set_target_properties(${name} PROPERTIES DORVIK_NON_UI TRUE)
    set_property(GLOBAL APPEND PROPERTY DORVIK_NON_UI_TARGETS ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} ${main} GTest::gtest GTest::gmock)
  # The test main makes the platform offscreen itself. One variable only: discovery splits a
  # list of them into separate properties.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "DORVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# dorvik_area(NAME DIR LINKS ... [PRIVATE_LINKS ...] [UI]): a library from every .cpp under DIR
# (not its ui/ folder unless UI), so a new file needs no list edit.
function(dorvik_area name dir)
  cmake_parse_arguments(ARG "UI" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  if(ARG_UI)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    dorvik_library(${name} UI SOURCES ${srcs} LINKS ${ARG_LINKS} PRIVATE_LINKS ${ARG_PRIVATE_LINKS})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    dorvik_library(${name} SOURCES ${srcs} LINKS ${ARG_LINKS} PRIVATE_LINKS ${ARG_PRIVATE_LINKS})
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/dorvik_layer_rules.cmake)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dorvik_check_layers)
