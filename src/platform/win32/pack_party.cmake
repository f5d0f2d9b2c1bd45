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

# The file grows in steps of its 512-byte file alignment: what decides the next step is the zero padding at the end
# of the section that holds the packed data (UPX1, the second section).
function(readLittleEndian file offset bytes result)
  math(EXPR offset "${offset}")
  file(READ ${file} hex OFFSET ${offset} LIMIT ${bytes} HEX)
  set(value 0)
  foreach(i RANGE 1 ${bytes}) # the last byte is the most significant
    math(EXPR at "2 * (${bytes} - ${i})")
    string(SUBSTRING ${hex} ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${result} ${value} PARENT_SCOPE)
endfunction()
readLittleEndian(${PACKED} 60 4 peHeader)
readLittleEndian(${PACKED} "${peHeader} + 20" 2 optionalHeaderSize)
math(EXPR packedSection "${peHeader} + 24 + ${optionalHeaderSize} + 40")
readLittleEndian(${PACKED} "${packedSection} + 16" 4 rawSize)
readLittleEndian(${PACKED} "${packedSection} + 20" 4 rawStart)
file(READ ${PACKED} sectionHex OFFSET ${rawStart} LIMIT ${rawSize} HEX)
string(REGEX MATCH "(00)+$" padding "${sectionHex}")
string(LENGTH "${padding}" paddingDigits)
math(EXPR free "${paddingDigits} / 2")
message("vantrel.exe (party build): ${size} bytes, ${slack} below the limit of ${limit}; the packed data leaves "
        "${free} bytes of its last 512-byte step free")
