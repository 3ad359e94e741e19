/*
 * Turns diagnostics into byte edits and applies them while the job list streams through. PlanFixes
 * sorts the edits by line and column, and FixApplier depends on that order because it looks for
 * one edit at a time and never goes back. ApplyFixes reads the file through the applier into a
 * FileRewrite, and commits only once Finish has accepted the whole stream.
 */
#include "analysis/fix_plan.h"

#include <algorithm>
#include <tuple>

#include "host/file_rewrite.h"
#include "support/open_file.h"

namespace joblist_tool {

std::vector<FixEdit> PlanFixes(const std::vector<JobDiagnostic>& diagnostics) {
    std::vector<FixEdit> edits;
    for (const JobDiagnostic& diagnostic : diagnostics) {
        if (diagnostic.suggestions.size() != 1)
            continue;
        const Suggestion& only = diagnostic.suggestions[0];
        // Columns count from 1, so 0 marks no place. An empty range must not get through either:
        // Add moves the column on before comparing it with the end, so the edit would never close.
        if (only.startColumn == 0 || only.endColumn <= only.startColumn)
            continue;
        edits.push_back(FixEdit{diagnostic.line, only.startColumn, only.endColumn, only.name});
    }
    auto place = [](const FixEdit& edit) {
        return std::make_tuple(edit.line, edit.startColumn, edit.endColumn, edit.replacement);
    };
    std::sort(edits.begin(), edits.end(),
              [&](const FixEdit& a, const FixEdit& b) { return place(a) < place(b); });
    // Sorting has put equal edits side by side. Were a duplicate kept, it would count as
    // overlapping its twin and both would be dropped.
    edits.erase(
        std::unique(edits.begin(), edits.end(),
                    [&](const FixEdit& a, const FixEdit& b) { return place(a) == place(b); }),
        edits.end());
    // Two edits of one place that disagree, or that overlap, are both left alone.
    std::vector<bool> clashes(edits.size(), false);
    for (size_t i = 1; i < edits.size(); ++i) {
        const FixEdit& before = edits[i - 1];
        if (before.line == edits[i].line && edits[i].startColumn < before.endColumn)
            clashes[i - 1] = clashes[i] = true;
    }
    std::vector<FixEdit> kept;
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!clashes[i])
            kept.push_back(edits[i]);
    }
    return kept;
}

FixApplier::FixApplier(std::vector<FixEdit> edits, Output output)
    : edits_(std::move(edits)), output_(std::move(output)) {}

void FixApplier::Add(const char* bytes, size_t length) {
    for (size_t i = 0; i < length && !failed_; ++i) {
        char byte = bytes[i];
        if (!inEdit_ && next_ < edits_.size()) {
            const FixEdit& edit = edits_[next_];
            if (edit.line == line_ && edit.startColumn == column_) {
                inEdit_ = true;
                replaced_.clear();
                pending_ += edit.replacement;
            } else if (edit.line < line_ || (edit.line == line_ && edit.startColumn < column_)) {
                // The place has gone by without a match, as when an edit wants column 20 of a line
                // that ends at column 10.
                failed_ = true;
                break;
            }
        }
        if (inEdit_) {
            if (byte == '\n') {
                failed_ = true;
                break;
            }
            replaced_.push_back(byte);
            ++column_;
            const FixEdit& edit = edits_[next_];
            // The end column is exclusive: an edit of [3, 6) takes the bytes at columns 3, 4 and
            // 5, and closes when the column reaches 6.
            if (column_ == edit.endColumn) {
                applied_.push_back(
                    AppliedFix{edit.line, edit.startColumn, replaced_, edit.replacement});
                inEdit_ = false;
                ++next_;
            }
            continue;
        }
        pending_.push_back(byte);
        if (byte == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
    if (pending_.size() >= kChunk)
        Flush();
}

void FixApplier::Flush() {
    // After a failure the pending bytes are dropped unwritten.
    if (!failed_ && !pending_.empty() && !output_(pending_.data(), pending_.size()))
        failed_ = true;
    pending_.clear();
}

bool FixApplier::Finish() {
    // Edits still waiting here lie beyond the end of the file. This is settled before the last
    // flush, so that a failure holds back the remaining bytes.
    if (inEdit_ || next_ != edits_.size())
        failed_ = true;
    Flush();
    return !failed_;
}

namespace {

struct ApplierSink {
    FixApplier& applier;
    void Add(const char* bytes, size_t length) { applier.Add(bytes, length); }
};

}  // namespace

bool ApplyFixes(const std::string& path, const std::vector<FixEdit>& edits,
                std::vector<AppliedFix>& applied, std::string& reason) {
    applied.clear();
    FileRewrite rewrite(path);
    if (!rewrite.Ready()) {
        reason = rewrite.Reason();
        return false;
    }
    FixApplier applier(edits, [&rewrite](const char* bytes, size_t length) {
        return rewrite.Write(bytes, length);
    });
    ApplierSink sink{applier};
    if (!Stream(path, 0, -1, sink)) {
        reason = "it cannot be read again";
        return false;
    }
    if (!applier.Finish()) {
        // A failed write and a misplaced edit both make Finish return false; the rewrite's own
        // reason, when there is one, tells them apart.
        reason = rewrite.Reason().empty() ? "it changed since it was checked; it is left as it is"
                                          : rewrite.Reason();
        return false;
    }
    if (!rewrite.Commit()) {
        reason = rewrite.Reason();
        return false;
    }
    // Filled only after the commit, so a false return leaves the list empty.
    applied = applier.Applied();
    return true;
}

}  // namespace joblist_tool
