# Printing of notes: texts (logic) and the printer side (windows).
list(APPEND SABLO_LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PrintingText.cpp)
list(APPEND SABLO_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Printing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintingPager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintTargetDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintTargetPdf.cpp)
