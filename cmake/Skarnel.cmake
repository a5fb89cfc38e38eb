# Helpers shared by the folders' CMake files.

find_package(Threads REQUIRED)

# skarnel_test(NAME name SOURCES a.cpp ... LIBS lib ... [WINDOW] [SERIAL] [WHOLE] [TIMEOUT s])
# One GoogleTest program; its cases are listed as separate CTest tests when the suite
# runs, labelled with the program's name. WHOLE runs the program as one CTest test
# instead, for a program whose cases share something costly to set up once (a
# database server of its own). WINDOW marks a program that needs an X display
# (the Makefile provides a virtual one); SERIAL keeps its cases from running beside other
# tests (input focus, audio). Properties go to CTest as name/value pairs, so a label list
# (which would be flattened into extra pairs and swallow RUN_SERIAL) is not used here.
function(skarnel_test)
  cmake_parse_arguments(T "WINDOW;SERIAL;WHOLE" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  # Every test program starts in the hermetic environment (tests/support/hermetic_environment.cpp).
  if(NOT TARGET skarnel_hermetic_environment)
    add_library(skarnel_hermetic_environment OBJECT ${CMAKE_SOURCE_DIR}/tests/support/hermetic_environment.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} skarnel_hermetic_environment GTest::gtest GTest::gtest_main Threads::Threads)
  # A program on the display also checks that no test leaves a key held down on it
  # (tests/support/display_keys.cpp).
  if(T_WINDOW)
    if(NOT TARGET skarnel_display_keys)
      pkg_check_modules(DISPLAY_KEYS_X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
      add_library(skarnel_display_keys OBJECT ${CMAKE_SOURCE_DIR}/tests/support/display_keys.cpp)
      target_link_libraries(skarnel_display_keys PUBLIC PkgConfig::DISPLAY_KEYS_X11 GTest::gtest)
    endif()
    target_link_libraries(${T_NAME} PRIVATE skarnel_display_keys)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${T_TIMEOUT} LABELS ${T_NAME})
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(T_WHOLE)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(${T_NAME} PROPERTIES ${props})
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      PROPERTIES ${props})
  endif()
endfunction()

find_package(PkgConfig REQUIRED)

# skarnel_layer(name DEPS lib ...)
# The library of one layer folder: every .cpp directly in the folder except main.cpp.
# A folder without sources yet gives an interface library, so others can link it.
function(skarnel_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# skarnel_test_properties(program [LABELS label ...] [COST seconds])
# More CTest properties on every test of a skarnel_test program. LABELS come beside its
# own name; a program labelled tsan also joins the target tsan_tests, which builds
# exactly what `make test-tsan` runs. COST is the measured run time of one of its tests:
# CTest starts the costly ones first, so a long test does not start last and run
# alone at the end (a build folder that has run its tests before uses its own times).
# The cases of a discovered program are only known when CTest lists them, so the
# properties are set by a file CTest includes after the discovery (a label list cannot
# travel through the discovery's property arguments).
function(skarnel_test_properties program)
  cmake_parse_arguments(P "" "COST" "LABELS" ${ARGN})
  set(props "")
  if(P_LABELS)
    set(labels ${program} ${P_LABELS})
    string(APPEND props " LABELS \"${labels}\"")
  endif()
  if(P_COST)
    string(APPEND props " COST ${P_COST}")
  endif()
  if(TEST ${program})
    cmake_language(EVAL CODE "set_tests_properties(${program} PROPERTIES ${props})")
  else()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${program}_properties.cmake)
    file(WRITE ${file}
      "if(${program}_TESTS)\n"
      "  set_tests_properties(\${${program}_TESTS} PROPERTIES ${props})\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
  if("tsan" IN_LIST P_LABELS)
    if(NOT TARGET tsan_tests)
      add_custom_target(tsan_tests)
    endif()
    add_dependencies(tsan_tests ${program})
  endif()
endfunction()
