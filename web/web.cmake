# The browser build (emscripten, WebGL 2, single-threaded): the page in build/web/. Included by
# src/CMakeLists.txt under emcmake, after the layers it links.
set(LUMO_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the published page is written")
set(LUMO_WEB_PAGE ${CMAKE_BINARY_DIR}/page)

add_executable(lumoveldrix main/web_main.cpp)
add_dependencies(lumoveldrix lumo_assets)
target_link_libraries(lumoveldrix PRIVATE lumo_driver lumo_platform_desktop lumo_host_web)
set_target_properties(lumoveldrix PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY ${LUMO_WEB_PAGE})
set(shell ${CMAKE_SOURCE_DIR}/web/shell.html)
set_property(TARGET lumoveldrix APPEND PROPERTY LINK_DEPENDS ${shell} ${LUMO_ASSETS_STAMP})
target_link_options(lumoveldrix PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal
  -sENVIRONMENT=web -sMINIFY_HTML=0
  "--shell-file=${shell}"
  "--preload-file=${LUMO_ASSETS_STAGE}@/assets")

include(${CMAKE_SOURCE_DIR}/web/pwa.cmake)
