# A unity build compiles a library's sources in batches, one compiler run per batch: Qt's
# headers are read once a batch instead of once a file. The sanitizer build (CI's test build)
# turns it on. Files of one batch share their file-local names, so libraries whose files reuse
# such names (cell identifiers, colours, chat() and slot() helpers, the sample back end's
# per-action codes) stay out; a single file that cannot share a batch sets
# SKIP_UNITY_BUILD_INCLUSION.
option(EXH_UNITY_BUILD "Compile each library's sources in batches" OFF)
set(EXH_UNITY_BATCH_SIZE 8 CACHE STRING "Sources in one batch of the unity build")
set(EXH_UNITY_SKIP exh_platform_widgets exh_im_xmpp exh_samplebackend_lib exh_exhibitions exh_services
    exh_forum exh_imcontacts exh_shell)
function(exh_unity target)
  if(EXH_UNITY_BUILD AND NOT target IN_LIST EXH_UNITY_SKIP)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${EXH_UNITY_BATCH_SIZE})
  endif()
endfunction()

# exh_library(NAME <target> [DIRS <dir>...] LINK <targets...> [EXCLUDE <file>...])
# Builds a static library from every .cpp/.h in the calling folder (and any DIRS below it),
# so adding a file never needs a CMake edit. EXCLUDE names files (relative to the folder)
# that another target builds instead.
function(exh_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;LINK;EXCLUDE" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(d ${ARG_DIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(excluded)
  foreach(f ${ARG_EXCLUDE})
    list(APPEND excluded ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(excluded)
    list(REMOVE_ITEM sources ${excluded})
  endif()
  if(sources)
    file(GLOB all CONFIGURE_DEPENDS ${globs})
    if(excluded)
      list(REMOVE_ITEM all ${excluded})
    endif()
    add_library(${ARG_NAME} STATIC ${all})
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LINK})
    exh_unity(${ARG_NAME})
  else()
    # Nothing built here yet: an interface library keeps the dependants linking.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# exh_test(NAME <target> DIRS <dir>... LINK <targets...> [ENV <NAME=value>...] [LABEL <label>]
#          [DEFINES <NAME=value>...] [PREFIX <prefix>] [LOCK <resource>])
# One test program per area: every .cpp in the given test folders, with the shared test main
# unless the folder brings its own. LABEL marks its cases for ctest -L (one label: the
# properties reach ctest as a flat list). PREFIX starts its case names (a second program built
# from the same folder needs one: ctest names are unique). LOCK runs its cases one at a time
# (each starts a heavy helper of its own).
function(exh_test)
  cmake_parse_arguments(ARG "" "NAME;LABEL;PREFIX;LOCK" "DIRS;LINK;ENV;DEFINES" ${ARGN})
  set(globs)
  foreach(d ${ARG_DIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE exh_testsupport ${ARG_LINK})
  if(ARG_DEFINES)
    target_compile_definitions(${ARG_NAME} PRIVATE ${ARG_DEFINES})
  endif()
  set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENV})
  set(discovery)
  set(properties)
  if(ARG_LABEL)
    set(properties LABELS ${ARG_LABEL})
  endif()
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(ARG_PREFIX)
    list(APPEND discovery TEST_PREFIX ${ARG_PREFIX})
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_TIMEOUT 60
    ${discovery}
    PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300 ${properties})
endfunction()
