# Cross-build for 32-bit Windows: clang and lld for the mingw-w64 target, over the mingw-w64
# headers and import libraries and the runtime of the mingw-w64 gcc (libstdc++, libgcc, both linked
# statically; DWARF-2 unwinding like that gcc's). clang rather than gcc because only clang with lld
# writes CodeView debug information into a PDB, which Windows debuggers read.
#
# A limit of lld with this runtime: the distribution's libstdc++.a keeps the unwind entries of its
# template instantiations in COMDAT .eh_frame sections whose section symbols were stripped, and
# lld drops those sections. An exception thrown through such a function (std::string::reserve
# throwing length_error, say) then finds no handler and ends the process in std::terminate. The
# library's code is built without exceptions and catches none, where either linker ends in
# std::terminate; code that catches exceptions must not be built with this toolchain unchecked.
# The joblist command catches the parse errors of CLI11, thrown by header code compiled into its
# own objects, whose unwind entries lld keeps; the usage cases run it under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(JOBLIST_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${JOBLIST_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${JOBLIST_MINGW_TRIPLE})
set(CMAKE_RC_COMPILER ${JOBLIST_MINGW_TRIPLE}-windres)
set(CMAKE_SYSROOT /usr/${JOBLIST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${JOBLIST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# clang does not find the runtime of a gcc whose folder is named "12-win32": ask that gcc.
execute_process(COMMAND ${JOBLIST_MINGW_TRIPLE}-gcc -print-libgcc-file-name
    OUTPUT_VARIABLE JOBLIST_MINGW_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(JOBLIST_MINGW_GCC_DIR ${JOBLIST_MINGW_LIBGCC} DIRECTORY)
set(cxx_include ${JOBLIST_MINGW_GCC_DIR}/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem ${cxx_include} -stdlib++-isystem ${cxx_include}/${JOBLIST_MINGW_TRIPLE} -stdlib++-isystem ${cxx_include}/backward")
# -B for crtbegin.o and crtend.o, -L for libgcc and libstdc++. Each linked program gets its PDB
# beside it (the compile options ask for CodeView, see CMakeLists.txt), and names it without the
# folder it was linked in: Windows debuggers look for it beside the program or on the symbol path.
# The header fields that GNU ld writes and lld would set otherwise: Windows 4.0 as the least
# version, console subsystem, a 2 MiB stack for programs.
set(link_flags "-fuse-ld=lld -B${JOBLIST_MINGW_GCC_DIR} -L${JOBLIST_MINGW_GCC_DIR} -Wl,--pdb= -Wl,--Xlink=-pdbaltpath:%_PDB%")
string(APPEND link_flags " -Wl,--subsystem,console -Wl,--major-os-version=4,--minor-os-version=0")
string(APPEND link_flags " -Wl,--major-subsystem-version=4,--minor-subsystem-version=0 -Wl,--stack=0x200000")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${link_flags}")
