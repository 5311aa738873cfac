# The browser build (emscripten, WebGL 2, single-threaded): the page in build/web/. Included by
# src/CMakeLists.txt under emcmake, after the layers it links.
#
# LUMO_FONT_ATLAS is the display font's prepared atlas, made by the native lumo-font-atlas
# (make web does both builds).
set(LUMO_FONT_ATLAS "" CACHE FILEPATH "The display font's atlas from lumo-font-atlas")
set(LUMO_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the page is written")
if(NOT EXISTS "${LUMO_FONT_ATLAS}")
  message(FATAL_ERROR "LUMO_FONT_ATLAS='${LUMO_FONT_ATLAS}' does not exist: build it with the native "
                      "lumo-font-atlas (make web does)")
endif()

# What the page loads at /assets: the shaders, the configuration and the font atlas.
set(stage ${CMAKE_BINARY_DIR}/assets)
file(GLOB_RECURSE LUMO_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/Shaders/* ${CMAKE_SOURCE_DIR}/assets/config/*)
add_custom_command(
  OUTPUT ${stage}/.staged
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/Fonts
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/Shaders ${stage}/Shaders
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/config ${stage}/config
  COMMAND ${CMAKE_COMMAND} -E copy ${LUMO_FONT_ATLAS} ${stage}/Fonts/Play-Bold.sdf
  COMMAND ${CMAKE_COMMAND} -E touch ${stage}/.staged
  DEPENDS ${LUMO_WEB_ASSETS} ${LUMO_FONT_ATLAS}
  COMMENT "Staging the page's assets")
add_custom_target(lumo_web_assets DEPENDS ${stage}/.staged)

add_executable(lumoveldrix main/web_main.cpp)
add_dependencies(lumoveldrix lumo_web_assets)
target_link_libraries(lumoveldrix PRIVATE lumo_driver lumo_platform_desktop lumo_host_web)
set_target_properties(lumoveldrix PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY ${LUMO_WEB_OUT})
set(shell ${CMAKE_SOURCE_DIR}/web/shell.html)
set_property(TARGET lumoveldrix APPEND PROPERTY LINK_DEPENDS ${shell} ${stage}/.staged)
target_link_options(lumoveldrix PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal
  -sENVIRONMENT=web -sMINIFY_HTML=0
  "--shell-file=${shell}"
  "--preload-file=${stage}@/assets" "--exclude-file=${stage}/.staged")
