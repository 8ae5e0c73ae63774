# The pack of luma maps, drawn at build time by zebhost luma-map: 16:9 at
# 1920x1080 and 4:3 at 720x576 for MLT's luma (Shotcut, Flowblade) and for
# MLT's composite (Kdenlive's Wipe), and 16:9 for OBS's Luma Wipe; three
# centres, both directions. cmake --install --component lumas puts the
# composite maps where Kdenlive's wipe list finds them (its lumas/HD and
# lumas/PAL folders), and the others under share/reveal/lumas/ for the
# editors that take a file.

# name, centre
set(luma_pack_centres
  centre 0.5,0.5
  top_left 0.25,0.25
  bottom_right 0.75,0.75)
# folder, size, host, extension
set(luma_pack_kinds
  16_9 1920x1080 mlt pgm
  4_3 720x576 mlt pgm
  kdenlive_16_9 1920x1080 composite pgm
  kdenlive_4_3 720x576 composite pgm
  obs_16_9 1920x1080 obs png)

set(luma_pack_files)
macro(luma_pack_map folder size host extension name centre reverse suffix)
  set(map ${CMAKE_BINARY_DIR}/lumas/${folder}/reveal_${name}${suffix}.${extension})
  add_custom_command(OUTPUT ${map}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lumas/${folder}
    COMMAND $<TARGET_FILE:zebhost> luma-map --size ${size} --centre ${centre} ${reverse} --for ${host} --out ${map}
    DEPENDS zebhost
    COMMENT "Luma map ${folder}/reveal_${name}${suffix}.${extension}"
    VERBATIM)
  list(APPEND luma_pack_files ${map})
  list(APPEND luma_pack_${folder} ${map})
endmacro()

while(luma_pack_kinds)
  list(POP_FRONT luma_pack_kinds folder size host extension)
  set(centres ${luma_pack_centres})
  while(centres)
    list(POP_FRONT centres name centre)
    luma_pack_map(${folder} ${size} ${host} ${extension} ${name} ${centre} "" "")
    luma_pack_map(${folder} ${size} ${host} ${extension} ${name} ${centre} --reverse _closing)
  endwhile()
endwhile()
add_custom_target(luma_pack ALL DEPENDS ${luma_pack_files})

install(FILES ${luma_pack_kdenlive_16_9} DESTINATION share/kdenlive/lumas/HD COMPONENT lumas)
install(FILES ${luma_pack_kdenlive_4_3} DESTINATION share/kdenlive/lumas/PAL COMPONENT lumas)
install(FILES ${luma_pack_16_9} DESTINATION share/reveal/lumas/16_9 COMPONENT lumas)
install(FILES ${luma_pack_4_3} DESTINATION share/reveal/lumas/4_3 COMPONENT lumas)
install(FILES ${luma_pack_obs_16_9} DESTINATION share/reveal/lumas/obs_16_9 COMPONENT lumas)
