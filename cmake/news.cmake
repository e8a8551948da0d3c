# SPDX-License-Identifier: MIT
# doc/NEWS as HTML for the page, so that the page tells what changed as the
# archives' NEWS files do. NEWS is paragraphs between empty lines: a title
# underlined with "=" (left out: the page has its own heading), a release's
# heading underlined with "-", a list whose items start with "- " (their
# later lines indented), or plain text.
#   news_html(VARIABLE FILE)
function(news_html variable file)
  file(READ "${file}" text)
  # Paragraphs as a CMake list: the text's own ";" kept aside first.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REGEX REPLACE "\n\n+" ";" paragraphs "${text}")
  set(html "")
  foreach(paragraph IN LISTS paragraphs)
    string(STRIP "${paragraph}" paragraph)
    string(REPLACE "&" "&amp;" paragraph "${paragraph}")
    string(REPLACE "<" "&lt;" paragraph "${paragraph}")
    string(REPLACE ">" "&gt;" paragraph "${paragraph}")
    if(paragraph STREQUAL "" OR paragraph MATCHES "\n=+$")
      continue()
    endif()
    if(paragraph MATCHES "^([^\n]*)\n-+$")
      string(APPEND html "<h3>${CMAKE_MATCH_1}</h3>\n")
    elseif(paragraph MATCHES "^- ")
      string(REGEX REPLACE "\n- " "</li>\n<li>" items "${paragraph}")
      string(REGEX REPLACE "^- " "" items "${items}")
      string(REGEX REPLACE "\n +" " " items "${items}")
      string(APPEND html "<ul>\n<li>${items}</li>\n</ul>\n")
    else()
      string(REPLACE "\n" " " paragraph "${paragraph}")
      string(APPEND html "<p>${paragraph}</p>\n")
    endif()
  endforeach()
  string(REPLACE "${semicolon}" ";" html "${html}")
  set(${variable} "${html}" PARENT_SCOPE)
endfunction()
