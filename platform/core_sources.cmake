# The platform core's sources, room by room, for each build that compiles it
# (the native one and the page's): a new file in a room needs no build edit.
file(GLOB platform_core_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net/*.cpp)
