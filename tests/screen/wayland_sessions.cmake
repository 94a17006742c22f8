# The demo in more Wayland sessions than sway's (included by CMakeLists.txt, where the sway
# definitions are set): the start script under sway.

# scripts/start-demo.sh, the end of the README's run command, under a headless sway.
add_executable(orrelin_start_demo_tests start_demo_test.cpp)
target_link_libraries(orrelin_start_demo_tests PRIVATE GTest::gtest GTest::gtest_main)
target_include_directories(orrelin_start_demo_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(orrelin_start_demo_tests PRIVATE ${orrelin_sway_definitions}
  ORRELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORRELIN_DEMO="$<TARGET_FILE:orrelin>")
add_dependencies(orrelin_start_demo_tests orrelin)
orrelin_warnings(orrelin_start_demo_tests)
gtest_discover_tests(orrelin_start_demo_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e
  TIMEOUT 120)
