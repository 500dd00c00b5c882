# Run by cpack after it has made the .deb files and before it copies them out
# (CPACK_POST_BUILD_SCRIPTS, set in packaging/CMakeLists.txt): what the CPack of CMake 3.25 cannot
# write itself.
# - The Multi-Arch field of the packages that CPACK_KITVU_MULTIARCH_PACKAGES names ("name=same").
# - A package whose libraries ldconfig reaches by a trigger (a "triggers" control file) keeps no
#   postinst or postrm that only call ldconfig, which CPack writes for every library in /usr/lib.
# A package that needs neither is left as cpack made it.

find_program(DPKG_DEB dpkg-deb REQUIRED)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(file_name ${deb} NAME)
    string(REGEX REPLACE "_.*" "" package ${file_name})
    set(multiarch "")
    foreach(entry IN LISTS CPACK_KITVU_MULTIARCH_PACKAGES)
        if(entry MATCHES "^${package}=(.+)$")
            set(multiarch ${CMAKE_MATCH_1})
        endif()
    endforeach()
    execute_process(COMMAND ${DPKG_DEB} --ctrl-tarfile ${deb} COMMAND tar -t
        OUTPUT_VARIABLE control_files COMMAND_ERROR_IS_FATAL ANY)
    set(triggered OFF)
    if(control_files MATCHES "(^|\n)(\\./)?triggers\n")
        set(triggered ON)
    endif()
    if(NOT multiarch AND NOT triggered)
        continue()
    endif()

    set(tree ${deb}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    if(multiarch)
        file(READ ${tree}/DEBIAN/control control)
        string(STRIP "${control}" control)
        file(WRITE ${tree}/DEBIAN/control "${control}\nMulti-Arch: ${multiarch}\n")
    endif()
    if(triggered)
        foreach(script postinst postrm)
            if(EXISTS ${tree}/DEBIAN/${script})
                file(READ ${tree}/DEBIAN/${script} text)
                # CPack's own script: the shell line, set -e and one ldconfig, nothing else.
                string(REGEX REPLACE "#![^\n]*|set -e|if \\[[^\n]*then|ldconfig|fi|[ \t\n]" ""
                    rest "${text}")
                if(rest STREQUAL "")
                    file(REMOVE ${tree}/DEBIAN/${script})
                else()
                    message(FATAL_ERROR "${package}: its ${script} does more than call ldconfig")
                endif()
            endif()
        endforeach()
    endif()
    # As cpack makes them: files owned by root, gzip.
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${deb}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
