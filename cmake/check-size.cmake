# SPDX-License-Identifier: MIT
# Says how large FILE is and how much room is left under LIMIT bytes; fails
# the build when it is larger.
file(SIZE "${FILE}" size)
math(EXPR headroom "${LIMIT} - ${size}")
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, ${LIMIT} at most: ${headroom} bytes over")
endif()
message(STATUS "${FILE}: ${size} bytes, ${headroom} under the limit of ${LIMIT}")
