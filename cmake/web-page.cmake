# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Makes the one-file web page: page.html with page.css, page.js, the news
# (doc/NEWS, as HTML) and the WebAssembly module (as base64) put in its
# place holders.
#   cmake -DSOURCE=src/web -DWASM=trelvan.wasm -DVERSION=1.0.0 -DNEWS=doc/NEWS \
#         -DOUTPUT=trelvan.html -P web-page.cmake
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
file(READ ${SOURCE}/page.html page)
news_html(news ${NEWS})
string(REPLACE "@NEWS@" "${news}" page "${page}")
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
