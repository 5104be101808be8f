# quorva_add_gtest(<name> SOURCES ... LIBS ... [XVFB] [OPENBOX])
# One GoogleTest binary; each test case becomes a CTest test. XVFB runs every
# case on its own X server; OPENBOX adds a window manager on it.
function(quorva_add_gtest name)
  cmake_parse_arguments(arg "XVFB;OPENBOX" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(launcher "")
  if(arg_XVFB OR arg_OPENBOX)
    set(launcher ${QUORVA_WITH_XVFB})
    if(arg_OPENBOX)
      list(APPEND launcher --openbox)
    endif()
    list(APPEND launcher -- ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES LABELS "${arg_LABELS}" TIMEOUT 120)
endfunction()
