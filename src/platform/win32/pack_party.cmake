# Packs the party build's program with UPX (LZMA, every filter and setting tried) and holds it to the limit of
# the 24 KB intro category: prints the size and the slack, and leaves no vantrel.exe behind when the packed
# program is over the limit.
# Run by the build: cmake -DUNPACKED=vantrel-unpacked.exe -DPACKED=vantrel.exe -P pack_party.cmake
set(limit 24576)   # bytes

find_program(upx NAMES upx upx-ucl)
if(NOT upx)
  message(FATAL_ERROR "UPX 4 packs the party build and is not installed: scripts/setup.sh installs upx-ucl from "
                      "Debian's backports suite")
endif()
execute_process(COMMAND ${upx} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "^upx ([0-9]+)" OR CMAKE_MATCH_1 LESS 4)
  message(FATAL_ERROR "${upx} is not UPX 4 or later, which the party build needs for its LZMA packing")
endif()

file(REMOVE ${PACKED})
execute_process(COMMAND ${upx} --lzma --ultra-brute --quiet -o ${PACKED} ${UNPACKED}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE ${PACKED})
  message(FATAL_ERROR "UPX could not pack ${UNPACKED}:\n${output}")
endif()

file(SIZE ${PACKED} size)
math(EXPR slack "${limit} - ${size}")
if(slack LESS 0)
  file(REMOVE ${PACKED})
  math(EXPR over "-${slack}")
  message(FATAL_ERROR "The party build's vantrel.exe packs to ${size} bytes: ${over} over the limit of ${limit}. "
                      "The unpacked program stays as ${UNPACKED}.")
endif()
message("vantrel.exe (party build): ${size} bytes, ${slack} below the limit of ${limit}")
