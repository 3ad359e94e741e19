// The empty DLL of figure 3 under Wine: linked as joblist.dll is (static runtime, the same system
// DLLs imported) but with nothing to do at load, so that its load and unload are what Wine costs
// for any such DLL; the timing host takes it off the DLL's start-up.
#include <windows.h>

#include <objbase.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // One call into each imported DLL, so that each is imported as joblist.dll imports it.
    if (reason == 0xFFFFFFFF) {
        CoTaskMemFree(nullptr);
        SysFreeString(nullptr);
        MessageBeep(0);
        RegCloseKey(nullptr);
    }
    return TRUE;
}
