# A unity build compiles a library's or a test program's sources in batches, one compiler run
# per batch: Qt's and the test frameworks' headers are read once a batch instead of once a file.
# The sanitizer build (CI's test build) turns it on. Files of one batch share their file-local
# names, so a file whose file-local names (cell identifiers, colours, chat() and slot()
# helpers, the sample back end's per-action codes and state) another file of its library also
# defines is compiled on its own (EXH_UNITY_SKIP_FILES, relative to the source folder); one
# file of each such name stays in the batches. EXH_UNITY_SKIP keeps a whole target out.
option(EXH_UNITY_BUILD "Compile each library's and test program's sources in batches" OFF)
set(EXH_UNITY_BATCH_SIZE 8 CACHE STRING "Sources in one batch of the unity build")
# test_im: its files share helpers such as textTo(); exh_testsupport: its main must stay an
# object of its own, which programs with a main of their own do not pull in.
set(EXH_UNITY_SKIP test_im)
set(EXH_UNITY_SKIP_FILES
    exhibitions/KIVExhibitionRelationListViewController.cpp
    exhibitions/KIVFilterExhibitionViewController.cpp
    exhibitions/KIVExhibitionDetailViewController.cpp
    exhibitions/KIVFindingExhibitionViewController.cpp
    exhibitions/KIVExhTableViewController.cpp
    services/KIVNoticeViewController.cpp
    services/KIVOrgDetailViewController.cpp
    services/KIVNoticeRootViewController.cpp
    services/KIVTicketTableViewCell.cpp
    services/KIVCompanyNewsRootViewController.cpp
    services/KIVSceneForumViewController.cpp
    services/KIVTicketDetailViewController.cpp
    services/KIVEnterpriseDetailViewController.cpp
    services/KIVSceneViewController.cpp
    services/ProductPageBase.cpp
    forum/KIVMyBBSListViewController.cpp
    forum/KIVBBSRootViewController.cpp
    forum/KIVSearchWithTypesViewController.cpp
    forum/KIVForumTableViewController.cpp
    forum/KIVBBSDetailViewController.cpp
    forum/VideoPicker.cpp
    imcontacts/MyChatroomListViewController.cpp
    imcontacts/ChatroomListViewController.cpp
    imcontacts/PublicGroupListViewController.cpp
    imcontacts/ChatGroupDetailViewController.cpp
    imcontacts/GroupScreens.cpp
    imcontacts/GroupListViewController.cpp
    imcontacts/PublicGroupDetailViewController.cpp
    imcontacts/SettingsViewController.cpp
    imcontacts/ChatroomDetailViewController.cpp
    imcontacts/GroupSettingViewController.cpp
    imcontacts/UserProfileEditViewController.cpp
    shell/MainViewControllerListener.cpp
    platform/widgets/SoundService.cpp
    platform/widgets/PhotoAlbum.cpp
    im/xmpp/XmppStream.cpp
    im/xmpp/XmppImClientMessages.cpp
    im/xmpp/XmppImClientSocial.cpp
    samplebackend/actions/AccountRegistrationActions.cpp
    samplebackend/actions/CardGroupActions.cpp
    samplebackend/actions/PeopleActions.cpp
    samplebackend/actions/ImContactsActions.cpp
    samplebackend/actions/ForumActions.cpp
    samplebackend/actions/MyForumActions.cpp
    samplebackend/actions/CardActions.cpp
    samplebackend/actions/WebActions.cpp
    samplebackend/actions/AccountOrgActions.cpp)
function(exh_unity target)
  if(EXH_UNITY_BUILD AND NOT target IN_LIST EXH_UNITY_SKIP)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${EXH_UNITY_BATCH_SIZE})
    # GCC warns of a type of a file's anonymous namespace used by a class outside it (a test
    # fixture's TEST_F classes) when the file is included, as every file of a batch is; the
    # warning is about headers and the tree without batches keeps it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    get_target_property(sources ${target} SOURCES)
    foreach(f ${EXH_UNITY_SKIP_FILES})
      if(${PROJECT_SOURCE_DIR}/${f} IN_LIST sources)
        set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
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
  exh_unity(${ARG_NAME})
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
