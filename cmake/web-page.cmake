# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Makes the one-file web page: page.html with page.css, page.js and the
# WebAssembly module (as base64) put in its place holders.
#   cmake -DSOURCE=src/web -DWASM=trelvan.wasm -DVERSION=1.0.0 -DOUTPUT=trelvan.html -P web-page.cmake
file(READ ${SOURCE}/page.html page)
file(READ ${SOURCE}/page.css style)
file(READ ${SOURCE}/page.js script)
execute_process(COMMAND base64 -w 0 ${WASM} OUTPUT_VARIABLE module RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 failed on ${WASM}")
endif()
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@MODULE@" "${module}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
