# Libraries that only the window (or a late step) needs are delay-loaded: the
# loader brings each in at the first call of one of its functions, so a silent
# run pays for none of them (under Wine, user32 or gdi32 alone adds some 50 ms
# at start-up). The delay-load helper loads through the default search path,
# which the entry point restricts to the system folder before anything else.
#
# vornel_delay_imports(<target> <name>...) makes lib<name>_delay.a from
# mingw's import library for each name and links them into <target>.
find_program(VORNEL_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
find_program(VORNEL_NM NAMES x86_64-w64-mingw32-nm REQUIRED)

function(vornel_delay_imports target)
  set(libraries "")
  foreach(name IN LISTS ARGN)
    find_library(VORNEL_IMPLIB_${name} NAMES ${name} REQUIRED)
    set(delay "${GEN_DIR}/delay/lib${name}_delay.a")
    add_custom_command(
      OUTPUT "${delay}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${GEN_DIR}/delay"
      COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/make_delay_lib.py" "${VORNEL_NM}" "${VORNEL_DLLTOOL}"
              "${VORNEL_IMPLIB_${name}}" "${name}.dll" "${delay}"
      DEPENDS "${VORNEL_IMPLIB_${name}}" "${CMAKE_SOURCE_DIR}/tools/make_delay_lib.py"
      COMMENT "Delay-load import library for ${name}.dll")
    list(APPEND libraries "${delay}")
  endforeach()
  add_custom_target(${target}_files DEPENDS ${libraries})
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_files)
  target_link_libraries(${target} INTERFACE ${libraries})
endfunction()
