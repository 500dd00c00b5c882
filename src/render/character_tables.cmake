# Tables that kitvu render reads from Debian's data at build time, written as C++ into the
# build folder: the CSS colour names (node-css-color-names) and the vertical presentation forms
# of punctuation (unicode-data's UnicodeData.txt, the <vertical> and <wide> decompositions).
set(css_color_json /usr/share/nodejs/css-color-names/css-color-names.json)
set(unicode_data /usr/share/unicode/UnicodeData.txt)
foreach(input ${css_color_json} ${unicode_data})
    if(NOT EXISTS ${input})
        message(FATAL_ERROR "${input} is missing: run scripts/setup")
    endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${css_color_json} ${unicode_data})
set(render_generated ${PROJECT_BINARY_DIR}/generated/render)

file(READ ${css_color_json} color_json)
string(JSON color_count LENGTH "${color_json}")
math(EXPR last_color "${color_count} - 1")
set(color_lines "")
foreach(i RANGE ${last_color})
    string(JSON name MEMBER "${color_json}" ${i})
    string(JSON hex GET "${color_json}" ${name})
    string(SUBSTRING "${hex}" 1 6 digits)
    list(APPEND color_lines "{\"${name}\", 0x${digits}},")
endforeach()
list(SORT color_lines)  # looked up by binary search
list(JOIN color_lines "\n" color_text)
file(CONFIGURE OUTPUT ${render_generated}/css_color_names.inc CONTENT "${color_text}\n" @ONLY)

# One line per character that has a vertical form within U+FE10..FE19 and U+FE30..FE4F: the
# character the form stands for, and its full-width form, each mapped to the vertical form.
file(STRINGS ${unicode_data} decompositions REGEX "^[0-9A-F]+;[^;]*;[^;]*;[^;]*;[^;]*;<(vertical|wide)> [0-9A-F]+;")
foreach(line ${decompositions})
    string(REGEX MATCH "^([0-9A-F]+);[^;]*;[^;]*;[^;]*;[^;]*;<(vertical|wide)> ([0-9A-F]+);" _
        "${line}")
    set(code ${CMAKE_MATCH_1})
    set(kind ${CMAKE_MATCH_2})
    set(base ${CMAKE_MATCH_3})
    if(kind STREQUAL "vertical" AND code MATCHES "^FE(1[0-9]|[34][0-9A-F])$")
        if(NOT base IN_LIST vertical_bases)  # the first form of a character: FE33, not FE34
            list(APPEND vertical_bases ${base})
            set(vertical_of_${base} ${code})
        endif()
    elseif(kind STREQUAL "wide")
        set(wide_of_${base} ${code})
    endif()
endforeach()
set(pairs "")
foreach(base ${vertical_bases})
    list(APPEND pairs "{0x${base}, 0x${vertical_of_${base}}},")
    if(DEFINED wide_of_${base})
        list(APPEND pairs "{0x${wide_of_${base}}, 0x${vertical_of_${base}}},")
    endif()
endforeach()
list(SORT pairs)  # all four hexadecimal digits: sorted as text is sorted by code
list(JOIN pairs "\n" vertical_text)
file(CONFIGURE OUTPUT ${render_generated}/vertical_forms.inc CONTENT "${vertical_text}\n" @ONLY)
