list(APPEND SABLO_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QtPlatform.h
  ${CMAKE_CURRENT_LIST_DIR}/QtPlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundPlayer.h
  ${CMAKE_CURRENT_LIST_DIR}/SoundPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryFile.h
  ${CMAKE_CURRENT_LIST_DIR}/RegistryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayHoverFilter.h
  ${CMAKE_CURRENT_LIST_DIR}/TrayHoverFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalculatorWindows.h
  ${CMAKE_CURRENT_LIST_DIR}/CalculatorWindows.cpp)
