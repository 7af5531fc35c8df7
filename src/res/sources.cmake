list(APPEND SABLO_LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ResourceScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourceModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Strings.cpp)
list(APPEND SABLO_CORE_RESOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Sablo.rcs)

# The English module is shipped aside, in bin/en/: copied beside the program
# as res.dll it switches the program to English.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Sablo-en.rcs ${CMAKE_BINARY_DIR}/bin/en/res.dll COPYONLY)
