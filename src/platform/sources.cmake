list(APPEND SABLO_LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Platform.h
  ${CMAKE_CURRENT_LIST_DIR}/Cp1252.cpp)

# INI files and the private-profile functions.
list(APPEND SABLO_LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Profile.cpp)
