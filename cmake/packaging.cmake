# The packages of "cmake --build BUILD --target package" (CPack):
#   - Win32: the zip for integrators, what src/CMakeLists.txt and tools/joblist install: bin/
#     joblist.dll, its PDB and joblist.exe, lib/ both import libraries and their .def, the DLL's
#     joblist.def, joblist.pc and the CMake package, include/ joblist.h, sample/ a host in C, and
#     INTEGRATING.md and LICENSE;
#   - natively: Debian packages, one per install component, below /usr: joblist (the command),
#     libjoblist1 (libjoblist.so.1) and libjoblist-dev (what building against it takes).
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME joblist)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_FILE_NAME joblist-${PROJECT_VERSION}-win32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    include(CPack)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME joblist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "joblist maintainers <joblist@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build is RelWithDebInfo; the packages hold stripped files, as Debian's do.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL command library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies on system libraries are dpkg-shlibdeps's; those between the three packages are
# the components' (the exact version: the command runs the library built with it).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME joblist)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libjoblist1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# A shlibs file, so that packages linked against libjoblist.so.1 get their dependency computed.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ldconfig runs by dpkg's trigger (CPack's maintainer scripts call it as well).
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libjoblist-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

include(CPackComponent)
cpack_add_component(library DISPLAY_NAME "libjoblist1"
    DESCRIPTION "job-list interpreter library for a CNC operator panel
The library that turns a panel's job lists (LOAD, COPY and SELECT lines) into
the CommandFile of the panel's program manager, writes the SELECT commands of
one workpiece and merges part programs at their M17. The same core as the
panel's 32-bit Windows DLL, over a native platform layer.")
cpack_add_component(command DISPLAY_NAME "joblist" DEPENDS library
    DESCRIPTION "check and run job lists of a CNC operator panel offline
The joblist command loads libjoblist the way the panel loads its DLL and plays
the host: it runs, scans and checks job lists against a program drive and NC
variables, merges part programs, shows what start-up reads, and writes text,
JSON, SARIF and HTML reports. It includes a language server (joblist lsp),
the job-list filetype and syntax for Vim and Neovim, a bash completion and its
manual.")
cpack_add_component(development DISPLAY_NAME "libjoblist-dev" DEPENDS library
    DESCRIPTION "job-list interpreter library for a CNC operator panel (development)
The headers joblist.h and joblist_com.h, the libjoblist.so link, joblist.pc
for pkg-config and the CMake package (find_package(joblist CONFIG), the
imported target joblist::joblist) for building hosts of libjoblist.")

# Every package carries its copyright (the licence, machine-readable) and the Debian changelog
# in /usr/share/doc/<package>. Only the packages install them: EXCLUDE_FROM_ALL keeps them out of
# a plain "cmake --install", which names no component.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
set(copyright_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" licence_terms "${licence}")
string(STRIP "${licence_terms}" licence_terms)
string(REGEX REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n" "\n " licence_terms "${licence_terms}")
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
file(CONFIGURE OUTPUT ${debian_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: joblist

Files: *
Copyright: ${copyright_holder}
License: Expat
 ${licence_terms}
")
set(changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
add_custom_command(OUTPUT ${debian_dir}/changelog.gz
    COMMAND gzip -9nc ${changelog} > ${debian_dir}/changelog.gz
    DEPENDS ${changelog})
add_custom_target(debian_changelog ALL DEPENDS ${debian_dir}/changelog.gz)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
