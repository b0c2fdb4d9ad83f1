# Refuses settings the application cannot run with. Also runs on its own as a script
# (cmake -DEXH_CIPHER_KEY=... -P CheckSettings.cmake), which the tests use.
function(exh_check_settings)
  foreach(setting EXH_CIPHER_KEY EXH_CIPHER_IV)
    string(LENGTH "${${setting}}" len)
    if(NOT "${${setting}}" MATCHES "^[0-9A-Fa-f]+$" OR NOT len EQUAL 32)
      message(FATAL_ERROR "${setting} must be exactly 32 hexadecimal digits")
    endif()
  endforeach()
  if(NOT EXH_BASE_URL MATCHES "/$")
    message(FATAL_ERROR "EXH_BASE_URL must end in /")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  exh_check_settings()
endif()
