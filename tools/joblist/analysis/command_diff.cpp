#include "analysis/command_diff.h"

#include <algorithm>
#include <map>

namespace joblist_tool {
namespace {

// The edits the search looks for at most: its frontiers take the square of them in memory
// (about 32 MB here).
constexpr long kMostEdits = 2000;

}  // namespace

std::vector<EditStep> EditScript(const std::vector<std::string>& before,
                                 const std::vector<std::string>& after) {
    auto same = [](const std::string& a, const std::string& b) { return a == b; };
    // What both ends share is taken off first: a review's change is mostly a small one in a long
    // CommandFile, and the search below costs the square of the edits only.
    size_t head = 0;
    while (head < before.size() && head < after.size() && same(before[head], after[head]))
        ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
        ++tail;
    const long n = long(before.size() - head - tail), m = long(after.size() - head - tail);
    auto a = [&](long i) -> const std::string& { return before[head + size_t(i)]; };
    auto b = [&](long j) -> const std::string& { return after[head + size_t(j)]; };

    // Myers: for each count of edits d, the furthest x reached on each diagonal k = x - y. The
    // frontier of every d is kept (2d + 1 values) to walk the path back.
    const long offset = n + m + 1;
    std::vector<long> v(size_t(2 * offset + 1), 0);
    std::vector<std::vector<long>> frontiers;
    long found = -1;
    for (long d = 0; d <= std::min(n + m, kMostEdits) && found < 0; ++d) {
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                         ? v[size_t(offset + k + 1)]
                         : v[size_t(offset + k - 1)] + 1;
            long y = x - k;
            while (x < n && y < m && same(a(x), b(y))) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        frontiers.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    }
    std::vector<EditStep> steps;
    for (size_t i = 0; i < head; ++i)
        steps.push_back({' ', i, i});
    if (found < 0) {
        // Too far apart for the frontiers' memory: what differs is shown removed and added whole.
        for (long i = 0; i < n; ++i)
            steps.push_back({'-', head + size_t(i), head});
        for (long j = 0; j < m; ++j)
            steps.push_back({'+', head + size_t(n), head + size_t(j)});
        for (size_t i = 0; i < tail; ++i)
            steps.push_back({' ', before.size() - tail + i, after.size() - tail + i});
        return steps;
    }
    // Back from the end: each d's step is one removal or one addition, then the shared run
    // before it.
    std::vector<EditStep> reversed;
    long x = n, y = m;
    for (long d = found; d > 0; --d) {
        const std::vector<long>& previous = frontiers[size_t(d - 1)];
        auto at = [&](long k) { return previous[size_t(k + d - 1)]; };
        long k = x - y;
        bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        long previousK = down ? k + 1 : k - 1;
        long previousX = at(previousK);
        long previousY = previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
            reversed.push_back({' ', head + size_t(x), head + size_t(y)});
        }
        if (down)
            reversed.push_back({'+', head + size_t(x), head + size_t(y - 1)});
        else
            reversed.push_back({'-', head + size_t(x - 1), head + size_t(y)});
        x = previousX;
        y = previousY;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        reversed.push_back({' ', head + size_t(x), head + size_t(y)});
    }
    steps.insert(steps.end(), reversed.rbegin(), reversed.rend());
    for (size_t i = 0; i < tail; ++i)
        steps.push_back({' ', before.size() - tail + i, after.size() - tail + i});
    // Within a changed run, the removals first, as a reader compares them.
    for (size_t start = 0; start < steps.size();) {
        size_t end = start;
        while (end < steps.size() && steps[end].sign != ' ')
            ++end;
        std::stable_partition(steps.begin() + long(start), steps.begin() + long(end),
                              [](const EditStep& step) { return step.sign == '-'; });
        start = end == start ? start + 1 : end;
    }
    return steps;
}

std::vector<WrittenLine> WrittenLines(const KeptLines& lines, const std::string& file) {
    std::vector<WrittenLine> written;
    for (size_t i = 0; i < lines.Size(); ++i) {
        LineRecord record = lines.At(i);
        for (std::string& command : record.commands)
            written.push_back({std::move(command), file, record.piece.fileLine});
    }
    return written;
}

CommandFileDiff DiffCommandFiles(const std::vector<WrittenLine>& before,
                                 const std::vector<WrittenLine>& after) {
    CommandFileDiff diff;
    diff.oldLines = before.size();
    diff.newLines = after.size();
    std::vector<std::string> oldTexts, newTexts;
    for (const WrittenLine& line : before)
        oldTexts.push_back(line.text);
    for (const WrittenLine& line : after)
        newTexts.push_back(line.text);
    std::vector<EditStep> steps = EditScript(oldTexts, newTexts);
    for (const EditStep& step : steps) {
        if (step.sign == '-')
            diff.changes.push_back({'-', step.oldIndex, before[step.oldIndex], false, {}});
        else if (step.sign == '+')
            diff.changes.push_back({'+', step.newIndex, after[step.newIndex], false, {}});
    }
    // A removal and an addition of the same text are one line moved: paired in their order.
    std::map<std::string, std::vector<size_t>> added;
    for (size_t i = 0; i < diff.changes.size(); ++i) {
        if (diff.changes[i].sign == '+')
            added[diff.changes[i].line.text].push_back(i);
    }
    std::map<std::string, size_t> taken;
    for (LineChange& change : diff.changes) {
        if (change.sign != '-')
            continue;
        auto same = added.find(change.line.text);
        if (same == added.end() || taken[change.line.text] >= same->second.size())
            continue;
        LineChange& partner = diff.changes[same->second[taken[change.line.text]++]];
        change.moved = partner.moved = true;
        change.movedPlace = partner.line;
        partner.movedPlace = change.line;
        ++diff.moves;
    }
    return diff;
}

std::vector<NcChange> DiffNcSummaries(const NcSummary& before, const NcSummary& after) {
    std::vector<NcChange> changes;
    auto share = [&changes](const std::string& nc) -> NcChange& {
        for (NcChange& change : changes) {
            if (change.nc == nc)
                return change;
        }
        changes.push_back(NcChange{nc, {}, {}, {}, false});
        return changes.back();
    };
    for (const NcShare& nc : after.ncs)
        share(nc.nc).after = nc.commands;
    for (const NcShare& nc : before.ncs)
        share(nc.nc).before = nc.commands;
    // A request as one text: its job line aside, a line that moves in the job list asks the same.
    auto requests = [](const std::vector<NcReceipt>& receipts) {
        std::vector<std::string> keys;
        for (const NcReceipt& receipt : receipts) {
            const SentCommand& sent = receipt.command;
            keys.push_back(std::to_string(int(sent.kind)) + ' ' + std::to_string(sent.channel) +
                           (sent.disk ? " D " : " - ") + sent.program);
        }
        return keys;
    };
    for (NcChange& change : changes) {
        change.steps = EditScript(requests(change.before), requests(change.after));
        change.changed = std::any_of(change.steps.begin(), change.steps.end(),
                                     [](const EditStep& step) { return step.sign != ' '; });
    }
    return changes;
}

JobListDiff DiffRuns(DiffSide before, DiffSide after) {
    JobListDiff diff;
    diff.lines = DiffCommandFiles(before.lines, after.lines);
    diff.ncs = DiffNcSummaries(before.summary, after.summary);
    diff.equal = diff.lines.changes.empty() && before.result == after.result;
    diff.before = std::move(before);
    diff.after = std::move(after);
    return diff;
}

}  // namespace joblist_tool
