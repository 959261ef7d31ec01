# The document-format modifier of the Basic module, added to its library.
target_sources(Basic PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DocFormatEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocFormatInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportTypeUndoEntry.cpp)
