# The desktop package (make package): a Debian package made by CPack. The programs go to
# /usr/games and find the assets in /usr/share/lumoveldrix/assets from there (Resources looks at
# ../share/<name>/assets beside the program); the menu entry, the game's icon in the hicolor
# sizes, the manual pages and the Debian documents go where Debian keeps them. The display font
# is fonts-play's own file, linked rather than copied.
set(pkg ${PROJECT_NAME})
set(pkg_files ${CMAKE_BINARY_DIR}/package-files)
set(share share/${pkg})

# The Debian changelog's newest entry names the version being packaged.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${pkg} \\(${PROJECT_VERSION}-1\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_top}': add an entry for ${PROJECT_VERSION}-1")
endif()

install(TARGETS lumoveldrix lumo-sim lumo-assets RUNTIME DESTINATION games)
install(DIRECTORY ${LUMO_ASSETS_STAGE}/ DESTINATION ${share}/assets PATTERN Fonts EXCLUDE)
if(LUMO_FONT)
  # Both names the font is asked for by lead to the one file fonts-play installs.
  file(MAKE_DIRECTORY ${pkg_files}/Fonts)
  # Relative, as Debian wants links within /usr: from share/lumoveldrix/assets/Fonts.
  file(RELATIVE_PATH font_link /usr/${share}/assets/Fonts ${LUMO_FONT})
  foreach(name "Play-Bold.ttf" "Display SDF.ttf")
    file(CREATE_LINK ${font_link} "${pkg_files}/Fonts/${name}" SYMBOLIC)
    install(FILES "${pkg_files}/Fonts/${name}" DESTINATION ${share}/assets/Fonts)
  endforeach()
endif()

set(package_outputs)
foreach(size 16 24 32 48 64 128 256 512)
  set(out ${pkg_files}/icons/${size}x${size}/${pkg}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_files}/icons/${size}x${size}
    COMMAND lumo-assets icon ${size} ${out}
    DEPENDS lumo-assets
    COMMENT "Drawing the ${size}-pixel icon")
  install(FILES ${out} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  list(APPEND package_outputs ${out})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${pkg}.desktop DESTINATION share/applications)

# Debian keeps manual pages and changelogs compressed, without a time stamp (gzip -n).
find_program(LUMO_GZIP gzip REQUIRED)
foreach(page lumoveldrix lumo-sim lumo-assets)
  set(src ${CMAKE_SOURCE_DIR}/packaging/${page}.6)
  configure_file(${src} ${pkg_files}/man/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${pkg_files}/man/${page}.6.gz
    COMMAND ${LUMO_GZIP} -9nf -k ${pkg_files}/man/${page}.6
    DEPENDS ${src} ${pkg_files}/man/${page}.6)
  install(FILES ${pkg_files}/man/${page}.6.gz DESTINATION share/man/man6)
  list(APPEND package_outputs ${pkg_files}/man/${page}.6.gz)
endforeach()
add_custom_command(OUTPUT ${pkg_files}/changelog.Debian.gz
  COMMAND ${LUMO_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${pkg_files}/changelog.Debian.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
list(APPEND package_outputs ${pkg_files}/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${pkg_files}/changelog.Debian.gz DESTINATION share/doc/${pkg})
add_custom_target(lumo_package_files ALL DEPENDS ${package_outputs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${pkg})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Packaged apart from the game's own version: the first package of a version is revision 1.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "LUMO VELDRIX maintainers <maintainers@lumoveldrix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait arcade shooter: break the wall, ride the overdrive")
# CPack indents the lines and marks the empty one as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "LUMO VELDRIX is a neon arcade shooter played in portrait: drag to aim a turret
that fires on its own, break the wall of blocks before it reaches you, take
power-ups from the gates and spend the credits on upgrades. A hundred sectors
with bosses, then an endless mode.

Also included: lumo-sim, which generates and plays the levels headless, and
lumo-assets, which writes the game's generated textures, icons and sounds.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(LUMO_FONT)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-play)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
