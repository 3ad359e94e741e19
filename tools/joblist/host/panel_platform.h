// How the command's copy of start-up is pointed at a panel directory, and where a profile entry
// stands: the platform side of panel.cpp (panel_posix.cpp, panel_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace joblist_tool {

using StartupMessageSink = void (*)(const char* caption, const char* text, void* context);

// From here to EndStartupReads, the core's profile reads of bare names ("tav.ini") find the files
// of the panel directory, and its message boxes go to the sink.
void BeginStartupReads(const std::string& panelDirectory, StartupMessageSink sink, void* context);
void EndStartupReads();

// The file of that name in the panel directory, found as the platform's profile reader finds it
// (natively a name that differs only in the case of its letters too); `found` tells whether it
// is a file there.
std::string LocatePanelFile(const std::string& panelDirectory, const char* name, bool& found);

// The line of the key (key null: of the section's header) in that profile file of the panel
// directory, as the reader finds it; 0 when the file has none.
uint32_t ProfileEntryLine(const std::string& panelDirectory, const char* fileName,
                          const char* section, const char* key);

}  // namespace joblist_tool
