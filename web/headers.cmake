# Debian's header-only libraries for the browser build, each seen through a folder of its own.
set(LUMO_WEB_HEADERS ${CMAKE_BINARY_DIR}/third-party)
file(MAKE_DIRECTORY ${LUMO_WEB_HEADERS})
foreach(lib nlohmann tweeny stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${LUMO_WEB_HEADERS}/${lib} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${LUMO_WEB_HEADERS})
include_directories(SYSTEM ${LUMO_WEB_HEADERS})

# The standard's floating-point to_chars, which this libc++ lacks; exceptions as on desktop
# (the JSON readers report bad text by throwing).
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/web/charconv-compat.h" -fexceptions)
add_link_options(-fexceptions)
