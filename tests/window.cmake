# What the window tests need beyond the test programs: pictures decoded with
# stb_image, and the helper programs and libraries they run.
target_include_directories(vornel_test_support SYSTEM PRIVATE "${VORNEL_STB_DIR}")

# Libraries named like system ones, each leaving a mark when loaded; they are
# copied beside a copy of the installer to show that none is taken from there.
set(VORNEL_PLANTED_DLLS opengl32 dwmapi xinput1_4 xinput9_1_0 uxtheme)
set(VORNEL_PLANT_DIR "${CMAKE_BINARY_DIR}/planted")
foreach(name IN LISTS VORNEL_PLANTED_DLLS)
  add_library(planted_${name} SHARED "${CMAKE_CURRENT_SOURCE_DIR}/window/marker_dll.c")
  set_target_properties(planted_${name} PROPERTIES OUTPUT_NAME ${name} PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY "${VORNEL_PLANT_DIR}")
  target_link_options(planted_${name} PRIVATE -static-libgcc)
  add_dependencies(vornel_test_support planted_${name})
endforeach()
add_executable(plant_control "${CMAKE_CURRENT_SOURCE_DIR}/window/plant_control.cpp")
set_target_properties(plant_control PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VORNEL_PLANT_DIR}")
target_link_options(plant_control PRIVATE -municode)
add_dependencies(vornel_test_support plant_control)

# A toolkit window that draws text with the installer's fonts.
add_executable(window_text_probe "${CMAKE_CURRENT_SOURCE_DIR}/window/text_probe.cpp")
set_target_properties(window_text_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/window")
target_link_libraries(window_text_probe PRIVATE vornel_ui)
target_link_options(window_text_probe PRIVATE -municode -mconsole)
add_dependencies(vornel_test_support window_text_probe)

# Keeps Wine's desktop process up while the tests run (tests/prefix/desktop.sh).
add_executable(desktop_keeper WIN32 "${CMAKE_CURRENT_SOURCE_DIR}/window/desktop_keeper.c")
set_target_properties(desktop_keeper PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/window")
target_link_options(desktop_keeper PRIVATE -municode)
add_dependencies(vornel_test_support desktop_keeper)
