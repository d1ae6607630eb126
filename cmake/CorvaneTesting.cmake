# corvane_add_gtest(target source...): a GoogleTest program registered with
# CTest. Natively each test case becomes a CTest test; in the Windows builds
# the program runs whole, under Wine (CMAKE_CROSSCOMPILING_EMULATOR), since
# listing its cases at build time would need Wine and a display then. There
# every program takes the lock corvane_screen: they share one display, and
# any of them may show a window or a message box that takes the foreground,
# move the pointer, send keys or read the screen, so never two at once.
include(GoogleTest)
function(corvane_add_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  corvane_target_defaults(${target})
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES RESOURCE_LOCK corvane_screen)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
