# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Makes the one-file web page: page.html with page.css, page.js, the news
# (doc/NEWS, as HTML), the WebAssembly module (as base64) and the licence put
# in its place holders.
#   cmake -DSOURCE=src/web -DWASM=trelvan.wasm -DVERSION=1.0.0 -DNEWS=doc/NEWS \
#         -DLICENSE=LICENSE -DOUTPUT=trelvan.html -P web-page.cmake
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
# The licence's paragraphs, each as one, since a narrow screen breaks them
# where it must.
file(READ ${LICENSE} licence)
string(STRIP "${licence}" licence)
string(REPLACE "&" "&amp;" licence "${licence}")
string(REPLACE "<" "&lt;" licence "${licence}")
string(REPLACE ">" "&gt;" licence "${licence}")
string(REPLACE "\n\n" "</p>\n<p>" licence "${licence}")
string(REGEX REPLACE "([^>])\n" "\\1 " licence "${licence}")
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@MODULE@" "${module}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@LICENSE@" "<p>${licence}</p>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
