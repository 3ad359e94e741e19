# What the Win32 package needs beside the linked DLL (included from src/CMakeLists.txt):
#   - the version resource, compiled from src/platform/win32/version.rc.in (joblist.exe has one
#     too);
#   - the DLL's debug information in joblist.pdb beside it, which lld writes at the link (the
#     toolchain, cmake/mingw-i686.cmake, asks for it); the DLL keeps the CodeView debug directory
#     entry that names joblist.pdb by its GUID and age. lld also copies the DWARF sections of the
#     mingw-w64 runtime's objects into the DLL; they are stripped after the link, so the DLL that
#     the tests run is the one that ships;
#   - the export table, made by dlltool from joblist.def;
#   - the import libraries made from the decorated joblist-imports.def: libjoblist.dll.a (GNU) over
#     the linker's own, whose plain names a host built from the stdcall header cannot link
#     against, and joblist.lib (Microsoft format).
find_program(JOBLIST_LLVM_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)
# GNU dlltool for the GNU import library: the toolchain's CMAKE_DLLTOOL is llvm-dlltool.
find_program(JOBLIST_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(JOBLIST_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
find_program(JOBLIST_WINDRES NAMES ${CMAKE_RC_COMPILER} i686-w64-mingw32-windres REQUIRED)
find_program(JOBLIST_PERL perl REQUIRED)

# The version resource of a program or DLL of the package: what Explorer shows under Details.
#   joblist_win32_version_resource(TARGET DESCRIPTION ORIGINAL_FILENAME VFT_DLL|VFT_APP)
function(joblist_win32_version_resource target description file_name file_type)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.res.obj)
    set(JOBLIST_RC_DESCRIPTION "${description}")
    set(JOBLIST_RC_FILE_NAME "${file_name}")
    set(JOBLIST_RC_FILE_TYPE "${file_type}")
    configure_file(${PROJECT_SOURCE_DIR}/src/platform/win32/version.rc.in ${rc} @ONLY)
    add_custom_command(OUTPUT ${res}
        COMMAND ${JOBLIST_WINDRES} -O coff -i ${rc} -o ${res}
        DEPENDS ${rc} VERBATIM)
    target_sources(${target} PRIVATE ${res})
endfunction()

function(joblist_win32_link_artifacts target def)
    set(imports_def ${CMAKE_CURRENT_BINARY_DIR}/joblist-imports.def)
    add_custom_command(OUTPUT ${imports_def}
        COMMAND ${CMAKE_COMMAND} -DDEF=${def} -DOUT=${imports_def}
                -P ${PROJECT_SOURCE_DIR}/cmake/decorated_def.cmake
        DEPENDS ${def} ${PROJECT_SOURCE_DIR}/cmake/decorated_def.cmake VERBATIM)
    add_custom_target(${target}_imports_def DEPENDS ${imports_def})
    add_dependencies(${target} ${target}_imports_def)
    set_property(TARGET ${target} PROPERTY JOBLIST_IMPORTS_DEF ${imports_def})

    # The export table, made by GNU dlltool from joblist.def as GNU ld made it (ordinal base 1,
    # four entries). Given the .def, lld 14 writes ordinal base 0 with an empty entry 0; given an
    # object with an .edata section, lld takes that table as it is. The .def stays a source of the
    # target but is no longer passed to the linker.
    set(exports_obj ${CMAKE_CURRENT_BINARY_DIR}/joblist-exports.obj)
    add_custom_command(OUTPUT ${exports_obj}
        COMMAND ${JOBLIST_DLLTOOL} -d ${def} -e ${exports_obj}
        DEPENDS ${def} VERBATIM)
    target_sources(${target} PRIVATE ${exports_obj})
    set_source_files_properties(${def} PROPERTIES HEADER_FILE_ONLY ON)
    # The preferred base GNU ld gave this DLL, kept: lld would put it at 0x10000000, where DLLs
    # that lld links for the host collide with it.
    target_link_options(${target} PRIVATE -Wl,--image-base=0x61a00000)

    set(dll $<TARGET_FILE:${target}>)
    set(gnu_lib $<TARGET_LINKER_FILE:${target}>)
    set(msvc_lib $<TARGET_FILE_DIR:${target}>/joblist.lib)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${JOBLIST_LLVM_OBJCOPY} --strip-debug ${dll}
        COMMAND ${JOBLIST_DLLTOOL} -k -d ${imports_def} -l ${gnu_lib}
        COMMAND ${JOBLIST_LLVM_DLLTOOL} -m i386 -k -d ${imports_def} -l ${msvc_lib}
        # llvm-dlltool leaves the SafeSEH bit of @feat.00 clear in the alias member of DO_INT3@0;
        # that member holds no code, so it is safe, and a /SAFESEH link of a host would fail on it.
        COMMAND ${JOBLIST_PERL} -0777 -pi -e "s/\\@feat\\.00\\x00\\x00\\x00\\x00\\xff\\xff/\\@feat.00\\x01\\x00\\x00\\x00\\xff\\xff/g" ${msvc_lib}
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/joblist.lib ${CMAKE_CURRENT_BINARY_DIR}/joblist.pdb
        VERBATIM)
endfunction()
