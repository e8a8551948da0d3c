# SPDX-License-Identifier: MIT
# Makes a user's document of one archive from its source in doc/:
#
#   cmake -DIN=doc/README-linux.txt -DOUT=README -DFOR=tar -DVERSION=1.0.0 \
#         -P cmake/document.cmake
#
# A line that starts with "[NAME] " belongs to the archive NAME alone (deb,
# tar): it is kept, without its tag, where FOR is NAME, and dropped
# elsewhere. Every other line is in every archive's copy. The words VERSION
# and @VERSION@ become the release's version, so that the document names
# the files of the release as they ship. The build and scripts/release use
# this one script, so the package's and the archives' copies agree.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED IN OR NOT DEFINED OUT OR NOT DEFINED FOR OR NOT DEFINED VERSION)
  message(FATAL_ERROR "document.cmake needs IN, OUT, FOR and VERSION")
endif()
file(READ "${IN}" text)
string(ASCII 1 semicolon)
string(ASCII 2 open)
string(ASCII 3 close)
# Lines, without losing empty ones or the brackets of the tags (a CMake
# list would take "[" and ";" as its own).
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "[" "${open}" text "${text}")
string(REPLACE "]" "${close}" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(kept "")
foreach(line IN LISTS lines)
  if(line MATCHES "^${open}([a-z]+)${close} (.*)$")
    if(CMAKE_MATCH_1 STREQUAL FOR)
      string(APPEND kept "${CMAKE_MATCH_2}\n")
    endif()
  elseif(line MATCHES "^${open}([a-z]+)${close}$")
    # A tagged empty line.
    if(CMAKE_MATCH_1 STREQUAL FOR)
      string(APPEND kept "\n")
    endif()
  else()
    string(APPEND kept "${line}\n")
  endif()
endforeach()
string(REPLACE [[@VERSION@]] "${VERSION}" kept "${kept}")
string(REPLACE "VERSION" "${VERSION}" kept "${kept}")
string(REPLACE "${semicolon}" ";" kept "${kept}")
string(REPLACE "${open}" "[" kept "${kept}")
string(REPLACE "${close}" "]" kept "${kept}")
file(WRITE "${OUT}" "${kept}")
