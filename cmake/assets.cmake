# The game's assets, staged into the build folder: the one place that decides what ships.
#   desktop: <build>/assets holds everything under assets/ and the display font from fonts-play;
#            the programs in <build>/bin find it as ../assets (a package: ../share/<name>/assets),
#            so a build folder still runs after it is moved.
#   browser: <build>/assets holds the same but the display font as its prepared atlas (the page
#            has no FreeType), packed into the page at /assets: what the desktop game reads, the
#            page reads too (the gift-code panel's template, its sprites, ...).
# Configure and build write nothing into the checkout. Whatever reads assets depends on
# lumo_assets; LUMO_ASSETS_STAGE names the folder and LUMO_ASSETS_STAMP its stamp.
set(LUMO_ASSETS_STAGE ${CMAKE_BINARY_DIR}/assets)
set(LUMO_ASSETS_STAMP ${CMAKE_BINARY_DIR}/assets.staged)

if(EMSCRIPTEN)
  # The page has no FreeType: the native build's lumo_font_atlas renders the atlas (make web
  # builds both).
  include(${CMAKE_SOURCE_DIR}/cmake/native-input.cmake)
  lumo_native_input(LUMO_FONT_ATLAS "The display font's atlas" lumo_font_atlas)
  set(lumo_stage_only .)
  set(lumo_stage_args -DATLAS=${LUMO_FONT_ATLAS})
  set(lumo_stage_inputs ${LUMO_FONT_ATLAS})
else()
  set(LUMO_FONT /usr/share/fonts/truetype/play/Play-Bold.ttf)
  if(EXISTS ${LUMO_FONT})
    set(lumo_stage_args -DFONT=${LUMO_FONT})
    set(lumo_stage_inputs ${LUMO_FONT})
  else()
    message(WARNING "fonts-play is not installed: text falls back to whatever font the engine finds")
    set(LUMO_FONT)
  endif()
  set(lumo_stage_only .)
endif()

set(lumo_asset_files)
foreach(dir IN LISTS lumo_stage_only)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/${dir}/*)
  list(APPEND lumo_asset_files ${found})
endforeach()
add_custom_command(
  OUTPUT ${LUMO_ASSETS_STAMP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/assets -DSTAGE=${LUMO_ASSETS_STAGE}
          -DSTAMP=${LUMO_ASSETS_STAMP} ${lumo_stage_args} -P ${CMAKE_SOURCE_DIR}/cmake/stage-assets.cmake
  DEPENDS ${lumo_asset_files} ${lumo_stage_inputs} ${CMAKE_SOURCE_DIR}/cmake/stage-assets.cmake
  COMMENT "Staging the assets in ${LUMO_ASSETS_STAGE}"
  VERBATIM)
add_custom_target(lumo_assets ALL DEPENDS ${LUMO_ASSETS_STAMP})

# The atlas the browser build ships, rendered by the native lumo-font-atlas (not part of ALL).
if(NOT EMSCRIPTEN AND LUMO_FONT)
  set(LUMO_WEB_FONT_ATLAS ${CMAKE_BINARY_DIR}/font-atlas/Play-Bold.sdf)
  add_custom_command(
    OUTPUT ${LUMO_WEB_FONT_ATLAS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font-atlas
    COMMAND lumo-font-atlas ${LUMO_FONT} ${LUMO_WEB_FONT_ATLAS}
    DEPENDS lumo-font-atlas ${LUMO_FONT}
    COMMENT "Rendering the page's font atlas"
    VERBATIM)
  add_custom_target(lumo_font_atlas DEPENDS ${LUMO_WEB_FONT_ATLAS})
endif()
