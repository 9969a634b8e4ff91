# The application's icon file, drawn by the logo rasterizer. assets/Vornel.ico
# is kept in the tree; make_icon writes it again (tools/make_icon.cpp says how)
# and icon_file_test checks that the two agree byte for byte.
add_library(vornel_icon_file STATIC "${CMAKE_SOURCE_DIR}/tools/icon_file.cpp")
target_include_directories(vornel_icon_file PUBLIC "${CMAKE_SOURCE_DIR}/tools")
target_link_libraries(vornel_icon_file PUBLIC vornel_core)

add_executable(vornel_make_icon "${CMAKE_SOURCE_DIR}/tools/make_icon.cpp")
set_target_properties(vornel_make_icon PROPERTIES OUTPUT_NAME make_icon)
target_link_libraries(vornel_make_icon PRIVATE vornel_icon_file)
target_link_options(vornel_make_icon PRIVATE -municode)
