// CommandFile lines, written piece by piece into the buffered stream: no line buffer to overrun.
#include "joblist/command_line.h"

bool WriteCommandLine(platform::Stream& commandFile, const char* head,
                      const CommandSuffixes& suffixes) {
    bool ok = commandFile.WriteText(head);
    if (suffixes.ncName != nullptr) {
        ok = ok && commandFile.WriteText(" -NC=") && commandFile.WriteText(suffixes.ncName);
    }
    if (suffixes.disk)
        ok = ok && commandFile.WriteText(" DISK");
    if (suffixes.comment != nullptr) {
        ok = ok && commandFile.WriteText("#") && commandFile.WriteText(suffixes.comment);
    }
    return ok && commandFile.WriteText("\n");
}

bool WriteProgramCommandLine(platform::Stream& commandFile, const char* prefix,
                             const char* directoryPart, const char* filePart, const char* after,
                             const CommandSuffixes& suffixes) {
    bool ok = commandFile.WriteText(prefix) && commandFile.WriteText(directoryPart) &&
              commandFile.WriteText("\\") && commandFile.WriteText(filePart);
    return ok && WriteCommandLine(commandFile, after, suffixes);
}
