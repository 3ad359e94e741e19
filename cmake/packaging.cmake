# The Win32 package for integrators ("cmake --build build/win32 --target package"): what
# src/CMakeLists.txt installs, zipped: bin/ joblist.dll and its PDB, joblist.pdb,
# lib/ both import libraries and their .def and the DLL's joblist.def, include/ joblist.h,
# sample/ a host in C, and INTEGRATING.md and LICENSE.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME joblist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME joblist-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
