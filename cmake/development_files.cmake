# What building against the library takes beside its headers (included from src/CMakeLists.txt,
# after the library's own install rules): joblist.pc for pkg-config and the CMake package
# (find_package(joblist CONFIG), the imported target joblist::joblist, a version file).
#   - natively in the development component: joblist.pc names the prefix it is installed to
#     (written at install time, so that "cmake --install --prefix" and the Debian package each get
#     their own), the CMake package is the library's exported target, relocatable;
#   - in the Win32 zip, which can be unpacked anywhere: joblist.pc finds its prefix from its own
#     folder, the CMake package names the DLL and the import library relative to itself.
include(CMakePackageConfigHelpers)
set(joblist_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/joblist)
set(joblist_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(JOBLIST_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(JOBLIST_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
# The same major version is compatible; the version file also refuses a consumer of another
# pointer size (the Win32 DLL is 32-bit).
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/joblistConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)

if(WIN32)
    set(JOBLIST_PC_PREFIX "\${pcfiledir}/../..")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/joblist.pc.in ${CMAKE_CURRENT_BINARY_DIR}/joblist.pc @ONLY)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/joblistConfig-win32.cmake.in
                   ${CMAKE_CURRENT_BINARY_DIR}/joblistConfig.cmake @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/joblist.pc DESTINATION ${joblist_pkgconfig_dir})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/joblistConfig.cmake
                  ${CMAKE_CURRENT_BINARY_DIR}/joblistConfigVersion.cmake
            DESTINATION ${joblist_cmake_dir})
    return()
endif()

# The prefix is filled in at install time: @CMAKE_INSTALL_PREFIX@ survives this configure. Each
# destination gets a file of its own in the build tree, as installs may run at the same time.
set(JOBLIST_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
set(pc_template ${CMAKE_CURRENT_BINARY_DIR}/joblist.pc.in)
configure_file(${CMAKE_CURRENT_LIST_DIR}/joblist.pc.in ${pc_template} @ONLY)
install(CODE "string(SHA1 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
set(pc_file \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/\${destination}/joblist.pc\")
configure_file(\"${pc_template}\" \"\${pc_file}\" @ONLY)
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${joblist_pkgconfig_dir}\" TYPE FILE
     FILES \"\${pc_file}\")"
        COMPONENT development)

install(EXPORT joblist-targets NAMESPACE joblist:: FILE joblistTargets.cmake
        DESTINATION ${joblist_cmake_dir} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/joblistConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/joblistConfig.cmake INSTALL_DESTINATION ${joblist_cmake_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/joblistConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/joblistConfigVersion.cmake
        DESTINATION ${joblist_cmake_dir} COMPONENT development)
