list(APPEND SABLO_LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ResourceScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourceModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Strings.cpp)
list(APPEND SABLO_CORE_RESOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Sablo.rcs)

# The English module is shipped aside, in bin/en/: copied beside the program
# as res.dll it switches the program to English.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Sablo-en.rcs ${CMAKE_BINARY_DIR}/bin/en/res.dll COPYONLY)

list(APPEND SABLO_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpDownControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatePicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourceDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtTranslations.cpp)
file(GLOB _sablo_pictures CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/icons/*.svg
  ${CMAKE_CURRENT_LIST_DIR}/bitmaps/*.svg)
list(APPEND SABLO_UI_RESOURCES ${_sablo_pictures})

# Files beside the program: the help, the default sounds, the name-day and holiday files.
list(APPEND SABLO_SHIPPED_FILES
  ${CMAKE_CURRENT_LIST_DIR}/Sablo.html
  ${CMAKE_CURRENT_LIST_DIR}/sounds/Alarme.wav
  ${CMAKE_CURRENT_LIST_DIR}/sounds/Carillon.wav
  ${CMAKE_CURRENT_LIST_DIR}/sounds/Alarm.wav
  ${CMAKE_CURRENT_LIST_DIR}/sounds/Chime.wav
  ${CMAKE_CURRENT_LIST_DIR}/data/Fetes.dat
  "${CMAKE_CURRENT_LIST_DIR}/data/Fériés.dat")
