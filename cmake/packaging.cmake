# The Win32 package for the panel: a zip of joblist.dll, its import library, joblist.def and
# joblist.h ("cmake --build build/win32 --target package").
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME joblist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME joblist-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
