# A powershell.exe of our own for the test prefix (Wine's is a stub that does
# nothing). tests/prefix/powershell.sh copies it into the prefix's system
# PowerShell folder; tests that must not depend on that shared copy start the
# one in the build folder directly.
add_executable(fake_powershell "${CMAKE_CURRENT_LIST_DIR}/fake_powershell.cpp")
set_target_properties(fake_powershell PROPERTIES
  OUTPUT_NAME powershell
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fake_powershell")
target_link_options(fake_powershell PRIVATE -municode)
target_link_libraries(fake_powershell PRIVATE shell32 ole32)
add_dependencies(vornel_test_support fake_powershell)
