# The level card's "RECOMMENDED POWER": made by the build from what the autopilot wins. Each
# loadout L,L,L,L (L = 0..25, Balance::UpgradeMax) plays the campaign once (lumo-sim campaign --autopilot),
# every run its own build step, so they run side by side; then one step writes the table.
#   LUMO_RECOMMENDED_POWER   the generated table (C++ initialiser text: 100 numbers)
# The browser build takes the native build's table, as it takes the font atlas.
if(EMSCRIPTEN)
  include(${CMAKE_SOURCE_DIR}/cmake/native-input.cmake)
  lumo_native_input(LUMO_RECOMMENDED_POWER "The recommended-power table" lumo_recommended_power)
  add_custom_target(lumo_recommended_power)
  return()
endif()

# The simulation plays the same on every build, so a sanitizer build (slow to play 26 campaigns)
# takes the release build's table when it is there.
set(LUMO_RECOMMENDED_POWER_FROM "" CACHE FILEPATH "A recommended-power table made by another build of this checkout")
if(LUMO_RECOMMENDED_POWER_FROM AND EXISTS "${LUMO_RECOMMENDED_POWER_FROM}")
  set(LUMO_RECOMMENDED_POWER ${LUMO_RECOMMENDED_POWER_FROM})
  add_custom_target(lumo_recommended_power)
  return()
endif()

set(LUMO_RECOMMENDED_POWER ${CMAKE_BINARY_DIR}/generated/RecommendedPower.inc)
set(runs_dir ${CMAKE_BINARY_DIR}/generated/autopilot)
set(runs)
foreach(lv RANGE 0 25)
  set(out ${runs_dir}/campaign_${lv}.txt)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${runs_dir}
    COMMAND sh -c "\"$1\" campaign --autopilot --loadout $2,$2,$2,$2 > \"$3.part\" && mv \"$3.part\" \"$3\"" sh
            $<TARGET_FILE:lumo-sim> ${lv} ${out}
    DEPENDS lumo-sim
    COMMENT "Autopilot campaign at upgrade level ${lv}"
    VERBATIM)
  list(APPEND runs ${out})
endforeach()
add_custom_command(
  OUTPUT ${LUMO_RECOMMENDED_POWER}
  COMMAND ${CMAKE_COMMAND} -DRUNS=${runs_dir} -DOUT=${LUMO_RECOMMENDED_POWER} -P
          ${CMAKE_SOURCE_DIR}/cmake/recommended-table.cmake
  DEPENDS ${runs} ${CMAKE_SOURCE_DIR}/cmake/recommended-table.cmake
  COMMENT "Recommended power per level from the autopilot's campaigns"
  VERBATIM)
add_custom_target(lumo_recommended_power DEPENDS ${LUMO_RECOMMENDED_POWER})
