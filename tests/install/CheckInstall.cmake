# Installs the build into a fresh prefix as `cmake --install build --prefix ~/.local` does and
# checks what the desktop finds there: the program, its desktop entry (valid, opening .krv files
# with the installed program), the icon in each size and as SVG, the MIME type of .krv files as
# the desktop's MIME database and application list know it, and the AppStream metainfo that
# software centres read.
#   cmake -DBUILD_DIR=... -DPREFIX=... [-DPROGRAM_TARGET=korvane] -P CheckInstall.cmake
# With PROGRAM_TARGET, the drawn icons are removed first and only that target is built, as
# scripts/run builds it: what the install takes must come with the program.

set(failures 0)
macro(fail message)
    message(SEND_ERROR "${message}")
    math(EXPR failures "${failures} + 1")
endmacro()

if(PROGRAM_TARGET)
    file(REMOVE_RECURSE "${BUILD_DIR}/icons")
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${PROGRAM_TARGET}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result)
        message(FATAL_ERROR "cmake --build --target ${PROGRAM_TARGET} failed:\n${output}")
    endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(share "${PREFIX}/share")
set(program "${PREFIX}/bin/korvane")
set(entry "${share}/applications/korvane.desktop")
set(type "application/x-korvane-document")

execute_process(COMMAND test -f "${program}" -a -x "${program}" RESULT_VARIABLE missing)
if(missing)
    fail("no executable program at ${program}")
endif()

# The desktop entry.
if(NOT EXISTS "${entry}")
    message(FATAL_ERROR "no desktop entry at ${entry}")
endif()
file(STRINGS "${entry}" lines ENCODING UTF-8)
foreach(expected "Type=Application" "Name=Korvane" "Icon=korvane" "Exec=\"${program}\" %f"
        "MimeType=${type};")
    list(FIND lines "${expected}" at)
    if(at EQUAL -1)
        fail("the desktop entry has no line ${expected}")
    endif()
endforeach()
set(categories "${lines}")
list(FILTER categories INCLUDE REGEX "^Categories=")
if(NOT categories MATCHES "[=;]HamRadio;")
    fail("the desktop entry's categories lack HamRadio: ${categories}")
endif()
find_program(validate desktop-file-validate)
if(validate)
    execute_process(COMMAND "${validate}" "${entry}" RESULT_VARIABLE invalid
                    OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(invalid OR said MATCHES "error:|warning:")
        fail("desktop-file-validate refuses the entry:\n${said}")
    endif()
else()
    message(STATUS "no desktop-file-validate (desktop-file-utils): the entry is not validated")
endif()

# The icon theme: a square PNG of each size.
foreach(side 16 22 24 32 48 64 128 256)
    set(icon "${share}/icons/hicolor/${side}x${side}/apps/korvane.png")
    if(NOT EXISTS "${icon}")
        fail("no icon at ${icon}")
        continue()
    endif()
    file(READ "${icon}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL side OR
       NOT height EQUAL side)
        fail("${icon} is no ${side} x ${side} PNG (${signature}, ${width} x ${height})")
    endif()
endforeach()

# The scalable icon: an SVG document of its own, drawn on the same 32 × 32 grid as the PNGs.
set(svg "${share}/icons/hicolor/scalable/apps/korvane.svg")
if(EXISTS "${svg}")
    file(READ "${svg}" document)
    if(NOT document MATCHES "<svg[^>]*viewBox=\"0 0 32 32\"")
        fail("${svg} is no SVG drawing of 32 x 32")
    endif()
else()
    fail("no scalable icon at ${svg}")
endif()
find_program(xmllint xmllint)
if(xmllint AND EXISTS "${svg}")
    execute_process(COMMAND "${xmllint}" --noout "${svg}" RESULT_VARIABLE malformed
                    ERROR_VARIABLE said)
    if(malformed)
        fail("the SVG icon is not well-formed XML:\n${said}")
    endif()
endif()

# The MIME type: a well-formed package defining it for *.krv, taken into the prefix's
# database, and the desktop entry listed as its application.
set(package "${share}/mime/packages/korvane.xml")
if(NOT EXISTS "${package}")
    message(FATAL_ERROR "no MIME package at ${package}")
endif()
if(xmllint)
    execute_process(COMMAND "${xmllint}" --noout "${package}" RESULT_VARIABLE malformed
                    ERROR_VARIABLE said)
    if(malformed)
        fail("the MIME package is not well-formed XML:\n${said}")
    endif()
endif()
file(READ "${package}" xml)
string(FIND "${xml}" "<mime-type type=\"${type}\">" defined)
string(FIND "${xml}" "<glob pattern=\"*.krv\"/>" globbed)
if(defined EQUAL -1 OR globbed EQUAL -1)
    fail("the MIME package does not define ${type} for *.krv")
endif()
if(EXISTS "${share}/mime/globs2")
    file(STRINGS "${share}/mime/globs2" globs REGEX ":\\*\\.krv$")
    if(NOT globs MATCHES "^[0-9]+:${type}:")
        fail("the prefix's MIME database maps *.krv to: ${globs}")
    endif()
else()
    fail("no MIME database was built in ${share}/mime (update-mime-database)")
endif()
if(EXISTS "${share}/applications/mimeinfo.cache")
    file(STRINGS "${share}/applications/mimeinfo.cache" handlers REGEX "^${type}=")
    if(NOT handlers MATCHES "korvane\\.desktop")
        fail("the prefix's application list does not open ${type} with korvane.desktop")
    endif()
endif()
find_program(gio gio)
if(gio)
    # A desktop that reads only this prefix and the system's types takes a .krv file for a
    # Korvane document and opens it with the program.
    file(WRITE "${PREFIX}/JA1ABC.krv" "[Main]\r\n")
    set(desktop XDG_DATA_HOME=${share} XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=${PREFIX}/config)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${desktop}
                            "${gio}" info -a standard::content-type "${PREFIX}/JA1ABC.krv"
                    OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT said MATCHES "content-type: ${type}")
        fail("gio takes JA1ABC.krv for:\n${said}")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${desktop} "${gio}" mime "${type}"
                    OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT said MATCHES "Default application[^\n]*: korvane\\.desktop")
        fail("gio opens ${type} with:\n${said}")
    endif()
else()
    message(STATUS "no gio (libglib2.0-bin): what a desktop opens .krv files with is not asked")
endif()

# The AppStream metainfo: valid, launching the installed desktop entry, providing the program
# and the MIME type.
set(metainfo "${share}/metainfo/org.korvane.Korvane.metainfo.xml")
if(EXISTS "${metainfo}")
    file(READ "${metainfo}" xml)
    foreach(expected "<id>org.korvane.Korvane</id>"
            "<launchable type=\"desktop-id\">korvane.desktop</launchable>"
            "<binary>korvane</binary>" "<mediatype>${type}</mediatype>")
        string(FIND "${xml}" "${expected}" at)
        if(at EQUAL -1)
            fail("the metainfo has no ${expected}")
        endif()
    endforeach()
    find_program(appstreamcli appstreamcli)
    if(appstreamcli)
        execute_process(COMMAND "${appstreamcli}" validate --strict --no-net "${metainfo}"
                        RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
        if(invalid)
            fail("appstreamcli refuses the metainfo:\n${said}")
        endif()
    else()
        message(STATUS "no appstreamcli (appstream): the metainfo is not validated")
    endif()
else()
    fail("no AppStream metainfo at ${metainfo}")
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} install checks failed")
endif()
message(STATUS "the install into ${PREFIX} has all its files")
