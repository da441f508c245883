# SPDX-License-Identifier: GPL-3.0-or-later
# The helpers and shared settings of every test folder (included by
# tests/CMakeLists.txt before the folders): karvolt_gtest, karvolt_qtest,
# karvolt_test, karvolt_neutral_desktop and the KARVOLT_NEEDS_* lists.

# GoogleTest suites of the Qt-free layers, one CTest per test case, labelled "qtfree"
# so that `ctest -L qtfree` runs them alone.
function(karvolt_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE karvolt_warnings karvolt_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} PROPERTIES LABELS qtfree DISCOVERY_TIMEOUT 60)
endfunction()

# The Qt suites meet the desktop of a fresh machine, whatever the developer's
# session holds: no platform theme, GTK theme, style, scaling or language
# chosen outside, and a home folder of their own in the build tree (empty at
# first), so that nothing in the real home is read, and a dialog's default
# file lands there rather than in the user's home. Scripts that need a
# scheme or a locale set it up themselves, inside. No system bus either:
# through it, libcups would also list the printers that the network
# announces (avahi), which are not the tests' own.
set(KARVOLT_NEUTRAL_DESKTOP
  QT_QPA_PLATFORMTHEME=unset: GTK_THEME=unset: QT_STYLE_OVERRIDE=unset:
  QT_FONT_DPI=unset: QT_SCREEN_SCALE_FACTORS=unset: QT_ENABLE_HIGHDPI_SCALING=unset:
  QT_SCALE_FACTOR_ROUNDING_POLICY=unset: LANGUAGE=unset: QT_ACCESSIBILITY=unset:
  XDG_CONFIG_HOME=unset: XDG_DATA_HOME=unset: XDG_CACHE_HOME=unset: XDG_STATE_HOME=unset:)
# Call at the end of a folder's CMakeLists.txt: every test added there so far.
function(karvolt_neutral_desktop)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home)
  file(MAKE_DIRECTORY ${home})
  get_directory_property(names TESTS)
  if(names)
    set_property(TEST ${names} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 ${KARVOLT_NEUTRAL_DESKTOP} HOME=set:${home}
                 DBUS_SYSTEM_BUS_ADDRESS=set:unix:path=${home}/no-system-bus)
  endif()
endfunction()

# A test that needs a tool a build may not have (an X server, a PDF reader,
# a print server, locale sources, a Python module):
#   karvolt_test(NAME name NEEDS PACKAGE:PROGRAM|PACKAGE:/FILE|PACKAGE:import:MODULE...
#                COMMAND command...)
# Where one is missing the test skips and names it and its Debian package;
# with KARVOLT_MAINTAINER_MODE it fails instead (tests/needs.sh). The
# command's first word is a program's path, not a target's name.
if(KARVOLT_MAINTAINER_MODE)
  set(KARVOLT_WHEN_MISSING fail)
else()
  set(KARVOLT_WHEN_MISSING skip)
endif()
function(karvolt_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" NAME "NEEDS;COMMAND")
  add_test(NAME ${arg_NAME}
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/needs.sh ${KARVOLT_WHEN_MISSING} ${arg_NEEDS} --
                   ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77)
  # What is missing now, for the summary at the end of configuring.
  foreach(need IN LISTS arg_NEEDS)
    string(REGEX REPLACE "^([^:]*):(.*)$" "\\1" package "${need}")
    string(REGEX REPLACE "^([^:]*):(.*)$" "\\2" what "${need}")
    if(what MATCHES "^import:(.*)$")
      execute_process(COMMAND /usr/bin/python3 -c
                              "import importlib.util, sys; sys.exit(importlib.util.find_spec('${CMAKE_MATCH_1}') is None)"
                      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
      set(found FALSE)
      if(status EQUAL 0)
        set(found TRUE)
      endif()
    elseif(IS_ABSOLUTE "${what}")
      set(found FALSE)
      if(EXISTS "${what}")
        set(found TRUE)
      endif()
    else()
      unset(found)
      find_program(found "${what}" PATHS /usr/sbin /sbin NO_CACHE)
    endif()
    if(NOT found)
      set_property(GLOBAL APPEND PROPERTY KARVOLT_MISSING_PACKAGES ${package})
    endif()
  endforeach()
endfunction()
# What several tests need: a private X server with a D-Bus session of its
# own (with_xvfb.sh, dbus-run-session), and the PDF tools that read a
# printed report back.
set(KARVOLT_NEEDS_X xvfb:Xvfb dbus-daemon:dbus-run-session)
# The accessibility bus, which a D-Bus session starts from this service
# file (its launcher's own folder differs between distributions).
set(KARVOLT_NEEDS_ATSPI_BUS at-spi2-core:/usr/share/dbus-1/services/org.a11y.Bus.service)
set(KARVOLT_NEEDS_PDF poppler-utils:pdfinfo poppler-utils:pdftotext poppler-utils:pdffonts)
# Qt's plugins and translations, where Qt's own files are.
set(KARVOLT_QT_PLUGINS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
set(KARVOLT_QT_TRANSLATIONS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS})

# Qt Test suites on the window's library (offscreen platform, no printer
# unless a test gives one).
# A test program that talks to the private print server: the machine's own
# name is "localhost" in it (tests/print/local_host_name.cpp), so that
# libcups's lookup of that name asks no name server.
function(karvolt_local_host_name name)
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/print/local_host_name.cpp)
  target_link_options(${name} PRIVATE LINKER:--export-dynamic-symbol=gethostname)
endfunction()

function(karvolt_qtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE karvolt_ui karvolt_warnings karvolt_test_support Qt6::Test)
endfunction()
