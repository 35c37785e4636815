# Part of `cmake --install`: writes the desktop entry with the installed program's path, and
# brings the prefix's MIME database and the desktop's list of applications by MIME type up to
# date, so that the program is in the menu and opens .krv files. Under DESTDIR (a package being
# made) the caches are left to the package's own install.

if(IS_ABSOLUTE "${KORVANE_BINDIR}")
    set(KORVANE_EXEC "${KORVANE_BINDIR}/korvane")
else()
    set(KORVANE_EXEC "${CMAKE_INSTALL_PREFIX}/${KORVANE_BINDIR}/korvane")
endif()
if(IS_ABSOLUTE "${KORVANE_DATADIR}")
    set(share "$ENV{DESTDIR}${KORVANE_DATADIR}")
else()
    set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KORVANE_DATADIR}")
endif()

set(entry "${share}/applications/korvane.desktop")
message(STATUS "Installing: ${entry}")
file(READ "${KORVANE_DESKTOP_TEMPLATE}" template)
string(CONFIGURE "${template}" content @ONLY)
file(WRITE "${entry}" "${content}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

if("$ENV{DESTDIR}" STREQUAL "")
    find_program(KORVANE_UPDATE_MIME update-mime-database)
    if(KORVANE_UPDATE_MIME)
        execute_process(COMMAND "${KORVANE_UPDATE_MIME}" "${share}/mime" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "update-mime-database ${share}/mime failed")
        endif()
    else()
        message(STATUS "No update-mime-database (shared-mime-info): .krv files are known only "
                       "once the MIME database of ${share} is rebuilt")
    endif()
    find_program(KORVANE_UPDATE_DESKTOP update-desktop-database)
    if(KORVANE_UPDATE_DESKTOP)
        execute_process(COMMAND "${KORVANE_UPDATE_DESKTOP}" "${share}/applications"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "update-desktop-database ${share}/applications failed")
        endif()
    endif()
endif()
