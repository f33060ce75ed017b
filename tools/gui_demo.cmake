# The GUI demo's data: pictures drawn by gui_demo_pictures, a bitmap font by
# qfont, packed by qpack, the backdrop written by qres and the dialog file
# scrambled by qscramble, into the skin folder the demo reads from its
# working folder.
set(demo_source ${CMAKE_CURRENT_SOURCE_DIR}/gui_demo)
set(demo_pictures ${PROJECT_BINARY_DIR}/gui_demo/pictures)
set(QUORVEL_GUI_DEMO_DIR ${PROJECT_BINARY_DIR}/gui_demo/run CACHE INTERNAL "The GUI demo's working folder")
set(demo_skin ${QUORVEL_GUI_DEMO_DIR}/800x600/Interface/common_skin)
add_custom_command(
  OUTPUT ${demo_skin}/bmst.bin ${demo_skin}/Data12.dat ${demo_skin}/fonts.xml ${demo_skin}/gui_demo.xml
         ${demo_skin}/text_demo.xml
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_pictures} ${demo_skin}
  COMMAND gui_demo_pictures ${demo_pictures}
  COMMAND qfont ${demo_source}/demo_fonts.recipe ${demo_pictures}
  COMMAND qpack ${demo_pictures}/pictures.list ${demo_skin}
  COMMAND qres jpeg ${demo_pictures}/background.png ${demo_skin}/Data12.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${demo_pictures}/fonts.xml ${demo_skin}/fonts.xml
  COMMAND qscramble ${demo_source}/gui_demo.xml ${demo_skin}/gui_demo.xml
  COMMAND qscramble ${demo_source}/text_demo.xml ${demo_skin}/text_demo.xml
  DEPENDS gui_demo_pictures qfont qpack qres qscramble ${demo_source}/gui_demo.xml ${demo_source}/text_demo.xml
          ${demo_source}/demo_fonts.recipe
  COMMENT "GUI demo data")
add_custom_target(gui_demo_data ALL DEPENDS ${demo_skin}/bmst.bin)
target_link_libraries(gui_demo PRIVATE quorvel_gui quorvel_entry)
add_dependencies(gui_demo gui_demo_data)
