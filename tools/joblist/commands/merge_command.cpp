// merge: WpSavMergeFiles on a saved part program, with a report of what the call changed, or with
// --dry-run what it would change (merge_plan.h). The files of another user are never touched.
#include <optional>
#include <string>

#include "analysis/merge_plan.h"
#include "commands/commands.h"
#include "host/host.h"
#include "views/merge_report.h"

namespace joblist_tool {

int MergeCommand(Host& host) {
    const std::string& saved = host.options.arguments[0];
    PathState savedBefore = StateOf(saved);
    Plan plan = PlanOf(saved);
    const std::optional<std::string>& temporary = plan.temporary;
    PathState temporaryBefore = temporary ? StateOf(*temporary) : PathState{};
    for (const auto& [path, state] : {std::make_pair(saved, savedBefore),
                                      std::make_pair(temporary.value_or(""), temporaryBefore)}) {
        if (state.exists && !state.regular) {
            host.messages.Error(NotAPartProgram(path, state.kind));
            return kExitSetup;
        }
    }
    // The library follows no link at these names, whatever the link points at.
    using Found = MergePlan::Found;
    for (const auto& [path, found] :
         {std::make_pair(temporary.value_or(""), plan.library.temporary),
          std::make_pair(plan.journal, plan.library.journal)}) {
        if (found == Found::NotAFile) {
            host.messages.Error(NoPlainFile(path));
            return kExitSetup;
        }
    }
    if (plan.library.temporary == Found::OtherUsers) {
        host.messages.Error(TemporaryOfAnotherUser(*temporary));
        return kExitSetup;
    }
    bool othersJournal = plan.library.journal == Found::OtherUsers;
    if (host.options.dryRun) {
        DryRunVerdict verdict = JudgeDryRun(plan, savedBefore, temporaryBefore);
        PrintDryRun(host.options.json, saved, plan, verdict);
        return verdict.succeeds ? kExitSuccess : kExitFault;
    }

    long long tailStart = plan.library.tailStart;
    std::string tailBefore = tailStart >= 0 ? ReadTail(saved, tailStart) : "";

    if (temporary && StateOf(plan.journal).exists && !othersJournal)
        host.messages.Warn(JournalThere(plan.journal));
    int result = host.library.wpSavMergeFiles(WindowsPath(saved).c_str());
    // Another user's file at the journal's name is never applied: moved aside, or, where the
    // folder lets only its owner move it, left standing with nothing merged.
    if (othersJournal && PlanOf(saved).library.journal == Found::OtherUsers)
        host.messages.Error(JournalOfAnotherUserStays(plan.journal));
    else if (othersJournal)
        host.messages.Warn(JournalOfAnotherUserMoved(plan.journal));

    MergeOutcome merged;
    merged.result = result;
    merged.savedBefore = savedBefore;
    merged.savedAfter = StateOf(saved);
    merged.temporaryBefore = temporaryBefore;
    merged.temporaryGone = temporaryBefore.exists && !StateOf(*temporary).exists;
    if (tailStart >= 0 && merged.savedAfter.exists)
        merged.changedFrom =
            FirstChange(saved, tailStart, tailBefore, savedBefore.size, merged.savedAfter.size);
    // The library answers 1 also when it found no "M17": the temporary file is then gone and its
    // content was never merged.
    merged.lostWithoutMerge = result == 1 && merged.temporaryGone && temporaryBefore.size > 0 &&
                              !merged.changedFrom && plan.library.mergePoint < 0;
    if (merged.lostWithoutMerge)
        host.messages.Warn(TemporaryDeletedUnmerged(saved, *temporary));
    PrintMerge(host.options.json, saved, plan, merged);
    return result == 1 ? kExitSuccess : kExitFault;
}

}  // namespace joblist_tool
