# Read by ctest once the discovered tests are defined: each runs with the dummy video and
# audio drivers and without the leak report.
if(TILSORA_DISCOVERED_TESTS)
  set_tests_properties(${TILSORA_DISCOVERED_TESTS} PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0")
endif()
