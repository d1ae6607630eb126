# corvane_add_gtest(target source...): a GoogleTest program registered with
# CTest. Natively each test case becomes a CTest test; in the Windows builds
# the program runs whole, under Wine (CMAKE_CROSSCOMPILING_EMULATOR), since
# listing its cases at build time would need Wine and a display then.
include(GoogleTest)
function(corvane_add_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  corvane_target_defaults(${target})
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
