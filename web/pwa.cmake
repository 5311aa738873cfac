# The installable page: the game's icons drawn by the native lumo-assets, the manifest, and the
# published folder LUMO_WEB_OUT with its offline worker (web/publish.cmake). Included by
# web/web.cmake once the game's target writes the unpublished page to LUMO_WEB_PAGE.
set(LUMO_ASSETS_TOOL "" CACHE FILEPATH "The native lumo-assets, which draws the icons")
if(NOT EXISTS "${LUMO_ASSETS_TOOL}")
  message(FATAL_ERROR "LUMO_ASSETS_TOOL='${LUMO_ASSETS_TOOL}' does not exist: build the native lumo-assets "
                      "(make web does)")
endif()

# name, pixels and shape (lumo-assets icon): Apple's touch icon is square, its system rounds it.
set(icons
  icon-192 192 plate  icon-512 512 plate  maskable-192 192 maskable  maskable-512 512 maskable
  apple-touch-icon 180 square  favicon-32 32 plate  favicon-16 16 plate)
set(icon_files)
while(icons)
  list(POP_FRONT icons name size kind)
  set(out ${LUMO_WEB_PAGE}/icons/${name}.png)
  set(flag)
  if(NOT kind STREQUAL "plate")
    set(flag --${kind})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMO_WEB_PAGE}/icons
    COMMAND ${LUMO_ASSETS_TOOL} icon ${size} ${out} ${flag}
    DEPENDS ${LUMO_ASSETS_TOOL}
    COMMENT "Drawing the ${size}-pixel ${kind} icon")
  list(APPEND icon_files ${out})
endwhile()
add_custom_command(OUTPUT ${LUMO_WEB_PAGE}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${LUMO_WEB_PAGE}/manifest.webmanifest
  DEPENDS ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest)

# Publishing is cheap (a hash of a few megabytes) and runs after every build, so the worker always
# names what the folder holds.
add_custom_target(lumo_web_publish ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${LUMO_WEB_PAGE} -DTO=${LUMO_WEB_OUT} -DVERSION=${PROJECT_VERSION}
          -P ${CMAKE_SOURCE_DIR}/web/publish.cmake
  DEPENDS ${icon_files} ${LUMO_WEB_PAGE}/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/publish.cmake
          ${CMAKE_SOURCE_DIR}/web/sw.js
  COMMENT "Publishing the page to ${LUMO_WEB_OUT}")
add_dependencies(lumo_web_publish lumoveldrix)
