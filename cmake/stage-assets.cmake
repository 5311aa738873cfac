# Stages the assets (run by the build: cmake -P, from cmake/assets.cmake). Arguments:
#   SOURCE  the checkout's assets/     STAGE  the folder to fill (emptied first)   STAMP  touched when done
#   ONLY    the subfolders to take, comma-separated (all when empty)
#   FONT    the display font (Play-Bold.ttf), staged in Fonts/ with the link Fonts/Display SDF.ttf
#   ATLAS   the font's prepared atlas, staged as Fonts/Play-Bold.sdf in place of any font file
# file(COPY) keeps the files' times, so the font's atlas cache (keyed by them) outlives a restage.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/Fonts)
if(ONLY)
  string(REPLACE "," ";" ONLY "${ONLY}")
  foreach(dir IN LISTS ONLY)
    file(COPY ${SOURCE}/${dir} DESTINATION ${STAGE})
  endforeach()
else()
  file(COPY ${SOURCE}/ DESTINATION ${STAGE})
endif()
if(FONT)
  file(COPY ${FONT} DESTINATION ${STAGE}/Fonts)
  # The UI kit loads its font by the resource name "Fonts/Display SDF": a link to the same file is
  # the same atlas.
  file(CREATE_LINK Play-Bold.ttf "${STAGE}/Fonts/Display SDF.ttf" SYMBOLIC)
endif()
if(ATLAS)
  # The atlas stands in for the font files, which only FreeType reads.
  file(GLOB fonts ${STAGE}/Fonts/*.ttf ${STAGE}/Fonts/*.otf)
  if(fonts)
    file(REMOVE ${fonts})
  endif()
  file(COPY_FILE ${ATLAS} ${STAGE}/Fonts/Play-Bold.sdf)
endif()
file(TOUCH ${STAMP})
