# The host's code that is the same on every system, built into the Linux program and, by mingw-w64, into the
# Windows one.
set(host_portable_sources
  ${CMAKE_CURRENT_LIST_DIR}/application_call.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_bar_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_geometry.cpp)
