# The alarm watch, the chime and its planning (logic); the pause dialog and the preview pane (windows).
list(APPEND SABLO_LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AlarmWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Chime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickPlanner.cpp)
list(APPEND SABLO_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPause.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewWnd.cpp)
