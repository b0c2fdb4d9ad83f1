# cmake -DAPP=<exh_app> -DPLUGIN=<libexh_web.so> -P CheckWebPluginLinks.cmake
# Fails unless the app's own needed libraries leave out Qt WebEngine and WebChannel (the
# in-app browser plug-in loads them on first use) while the plug-in needs them.
function(needed_libraries file out)
  execute_process(COMMAND readelf -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf -d ${file} failed")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
  set(${out} "${needed}" PARENT_SCOPE)
endfunction()

needed_libraries(${APP} app)
needed_libraries(${PLUGIN} plugin)
foreach(lib Qt6WebEngineCore Qt6WebEngineWidgets Qt6WebChannel)
  if(app MATCHES "lib${lib}\\.so")
    message(FATAL_ERROR "${APP} links lib${lib}: the in-app browser must stay in the plug-in")
  endif()
endforeach()
if(NOT plugin MATCHES "libQt6WebEngineCore\\.so")
  message(FATAL_ERROR "${PLUGIN} does not link Qt WebEngine: this check would not see it")
endif()
message(STATUS "the app leaves Qt WebEngine to ${PLUGIN}")
