# One static library per layer folder under src/, one GoogleTest executable per folder under
# tests/. Sources are collected by glob so adding a file never touches another layer's build
# script.
#
# The layers, bottom to top. A layer may include its own headers and those of the layers
# below it, never those above: each library compiles against a view of src/ (a folder of
# links under the build tree) that holds only those folders, so a wrong-way include fails to
# compile instead of quietly tying two layers together.
set(QV_LAYERS
    platform    # dates, pt-BR formats, encodings, paths
    db          # the SQL access layer over libfbclient
    dataset     # the in-memory client dataset
    data        # layer base classes, layered errors, the DAO factory
    utils       # the utility classes behind the routines (files, ZIP, text, rounding, datasets)
    script      # the PascalScript interpreter
    scripthost  # containers, reflection, registries: the bridge from scripts to our objects
    email       # SMTP configuration and sending
    indicators  # indicator panels
    reports     # report definitions, report scripts and the report engine
    designer    # the report designer served to a browser
    routines    # the routine classes scripts call
    service     # the scheduler service
    tools       # the programs
    CACHE INTERNAL "")

# qv_layer_view(<layer>) -> variable QV_VIEW_<layer>: a folder holding a link to src/<folder>
# for <layer> and for every layer below it.
function(qv_layer_view layer)
  set(view ${CMAKE_BINARY_DIR}/layer_views/${layer})
  file(MAKE_DIRECTORY ${view})
  foreach(l IN LISTS QV_LAYERS)
    if(NOT EXISTS ${view}/${l} AND EXISTS ${PROJECT_SOURCE_DIR}/src/${l})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${l} ${view}/${l} SYMBOLIC)
    endif()
    if(l STREQUAL layer)
      break()
    endif()
  endforeach()
  set(QV_VIEW_${layer} ${view} PARENT_SCOPE)
endfunction()

# qv_subsystem(<name> [DEPS <targets>...])
#   src/<name>/*.cpp except *_main.cpp -> static library qv_<name>
function(qv_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT name IN_LIST QV_LAYERS)
    message(FATAL_ERROR "src/${name} is not in QV_LAYERS (cmake/Subsystem.cmake): give it its place")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  qv_layer_view(${name})
  add_library(qv_${name} STATIC ${sources})
  # PRIVATE: a layer above gets its own, wider view, never this one's through the link.
  target_include_directories(qv_${name} PRIVATE ${QV_VIEW_${name}})
  target_link_libraries(qv_${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# qv_program(<name> <main source> DEPS <targets>...): a program of src/tools.
function(qv_program name main)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qv_layer_view(tools)
  add_executable(${name} ${main})
  target_include_directories(${name} PRIVATE ${QV_VIEW_tools})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# qv_test_suite(<name> [DEPS <targets>...])
#   tests/<name>/*.cpp -> executable test_<name>, registered with CTest. Tests see all of src/.
function(qv_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} qv_testsupport GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()
