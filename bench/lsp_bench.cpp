// Figure 7: the language server's diagnostics of a 100,000-line job list as an editor sends it
// (the didOpen message parsed, the text analysed, the publishDiagnostics message written) against
// `check` of the same file, with the same host: the example panel and drive, the built library;
// and hover on the unchanged document against its diagnostics; a keystroke during a check, through
// the whole server, against one check.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/job_analysis.h"
#include "bench_support.h"
#include "host/host.h"
#include "lsp/diagnostics.h"
#include "lsp/framing.h"
#include "lsp/hover.h"
#include "lsp/server.h"
#include "support/json.h"

namespace {

constexpr int kLspLines = 100000;
// Every fourth line a SELECT line left out, each a warning: the editor is given every one.
constexpr size_t kLspWarnings = kLspLines / 4;

// Explicit lines, a remark and SELECT lines: a quarter of them left out without an NC variable
// service, so the diagnostics hold 25,000 warnings.
std::string LspJobListText() {
    const char* lines[] = {"LOAD /MPF/PART1.MPF CG=TURNING #load", "COPY /SPF/L100.SPF NC=NC2",
                           "SELECT /MPF/PART1.MPF CH=T_MAIN DISK", "; remark"};
    std::string text;
    for (int i = 0; i < kLspLines; ++i)
        text += std::string(lines[i % 4]) + "\n";
    return text;
}

struct LspBench {
    joblist_tool::Options options;
    std::unique_ptr<joblist_tool::Host> host;
    std::string file;      // the job list that check reads
    std::string document;  // where the server writes the editor's text
    std::string didOpen;   // the message that brings the text
    bool written = false;  // the file for check
    bool ready = false;
};

LspBench& Bench() {
    static LspBench bench = [] {
        LspBench made;
        made.options.command = "check";
        made.options.panel = JOBLIST_BENCH_LSP_PANEL;
        made.options.drive = JOBLIST_BENCH_LSP_DRIVE;
        made.options.library = JOBLIST_BENCH_LIBRARY;
        std::string text = LspJobListText();
        made.file = bench::PathIn("lsp.job");
        std::FILE* stream = std::fopen(made.file.c_str(), "wb");
        made.written =
            stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        if (stream != nullptr)
            std::fclose(stream);
        joblist_tool::Json open{{"jsonrpc", "2.0"},
                                {"method", "textDocument/didOpen"},
                                {"params",
                                 {{"textDocument",
                                   {{"uri", "file://" + made.file},
                                    {"languageId", "joblist"},
                                    {"version", 1},
                                    {"text", text}}}}}};
        made.didOpen = joblist_tool::JsonText(open);
        return made;
    }();
    if (!bench.host) {
        bench.host = std::make_unique<joblist_tool::Host>(bench.options);
        bench.ready =
            bench.written && joblist_tool::SetUpHost(*bench.host) == joblist_tool::kExitSuccess;
        if (bench.ready)
            bench.document = bench.host->privateTemp->TempDirectory() + "/lsp-document.job";
    }
    return bench;
}

// What the server does for one version of the document.
void Diagnose(LspBench& bench, benchmark::State& state) {
    joblist_tool::Json message = joblist_tool::ParseMessage(bench.didOpen).message;
    const joblist_tool::Json& item = message["params"]["textDocument"];
    std::string uri = item["uri"].get<std::string>();
    size_t found = 0;
    std::string sent = joblist_tool::JobListDiagnostics(
        *bench.host, uri, bench.file, item["text"].get<std::string>(), bench.document, 1, &found);
    benchmark::DoNotOptimize(sent.data());
    if (found != kLspWarnings)
        state.SkipWithError("the diagnostics are not the 25,000 warnings");
}

void BM_LspDiagnostics(benchmark::State& state) {
    LspBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the host cannot be set up");
        return;
    }
    for (auto _ : state)
        Diagnose(bench, state);
}
BENCHMARK(BM_LspDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same host without its file service, as the server runs without a drive.
void BM_LspDiagnostics_WithoutDrive(benchmark::State& state) {
    LspBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the host cannot be set up");
        return;
    }
    std::unique_ptr<joblist_tool::RecordingFileService> service =
        std::move(bench.host->fileService);
    for (auto _ : state)
        Diagnose(bench, state);
    bench.host->fileService = std::move(service);
}
BENCHMARK(BM_LspDiagnostics_WithoutDrive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LspDiagnostics_Check(benchmark::State& state) {
    LspBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the host cannot be set up");
        return;
    }
    for (auto _ : state) {
        // check with every warning kept, as the editor is given them.
        joblist_tool::JobListAnalysis checked = joblist_tool::AnalyseJobList(
            *bench.host, bench.file, bench.file, 0, true, joblist_tool::KeptCount(0));
        if (checked.diagnostics.size() != kLspWarnings)
            state.SkipWithError("check did not keep the 25,000 warnings");
    }
}
BENCHMARK(BM_LspDiagnostics_Check)->Unit(benchmark::kMillisecond)->UseRealTime();

// Hover on the same document, unchanged since its diagnostics: a look-up in the analysis the
// document keeps of its version, a line in the middle of it.
void BM_LspHover(benchmark::State& state) {
    LspBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the host cannot be set up");
        return;
    }
    joblist_tool::Document document;
    document.SetText(LspJobListText());
    std::shared_ptr<const joblist_tool::DocumentAnalysis> analysed =
        joblist_tool::AnalyseText(*bench.host, bench.file, document.text, bench.document);
    joblist_tool::Json params{
        {"textDocument", {{"uri", "file://" + bench.file}}},
        {"position", {{"line", size_t(kLspLines / 2)}, {"character", size_t(3)}}}};
    for (auto _ : state) {
        joblist_tool::Json hover = joblist_tool::HoverOf(document, *analysed, params);
        if (!hover.contains("contents"))
            state.SkipWithError("the hover says nothing of the line");
        benchmark::DoNotOptimize(hover);
    }
}
BENCHMARK(BM_LspHover)->Unit(benchmark::kMillisecond)->UseRealTime();

// An editor on the server's stream: it opens the document, sends a longer version once the first
// is published, and types a key (a third version, one character changed) about the middle of the
// second version's check, when the server next looks whether input waits; once the newest
// version is published it shuts the server down.
class TypingEditor : public joblist_tool::LspStream {
  public:
    using Clock = std::chrono::steady_clock;

    TypingEditor(const std::string& uri, const std::string& text) {
        auto message = [&](const char* method, joblist_tool::Json params, int id = 0) {
            joblist_tool::Json json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
            if (id != 0)
                json["id"] = id;
            return joblist_tool::Framed(joblist_tool::JsonText(json));
        };
        auto change = [&](int version, const std::string& changed) {
            return message("textDocument/didChange",
                           {{"textDocument", {{"uri", uri}, {"version", version}}},
                            {"contentChanges", {{{"text", changed}}}}});
        };
        opening_ =
            message("initialize", {{"capabilities", joblist_tool::Json::object()}}, 1) +
            message("initialized", joblist_tool::Json::object()) +
            message("textDocument/didOpen",
                    {{"textDocument",
                      {{"uri", uri}, {"languageId", "joblist"}, {"version", 1}, {"text", text}}}});
        std::string typed = text;
        typed[typed.find("; remark", typed.size() / 2) + 2] = 'R';  // a remark in the middle
        longer_ = change(2, text + "; one line more\n");
        keystroke_ = change(3, typed);
        closing_ = message("shutdown", nullptr, 2) + message("exit", nullptr);
        pending_ = opening_;
    }

    size_t Read(char* buffer, size_t capacity) override {
        if (At() == 0 && keystrokeDue_ && !typed_)
            Type(Clock::now());  // the server waits: its check ended before the key came
        size_t taken = std::min(capacity, At());
        std::memcpy(buffer, pending_.data() + taken_, taken);
        taken_ += taken;
        if (At() == 0 && phase_ == 0)
            opened_ = Clock::now();
        if (At() == 0 && typed_ && !keyTaken_) {
            keyTaken_ = true;
            keyTakenAt_ = Clock::now();
        }
        return taken;
    }
    bool InputWaiting() const override {
        if (At() == 0 && keystrokeDue_ && !typed_ && Clock::now() >= typeAt_)
            Type(Clock::now());
        return At() > 0;
    }
    bool Write(const std::string& bytes) override {
        int version = PublishedVersion(bytes);
        if (version == 1) {
            // The first check, with the panel's set-up, tells how long a check takes.
            typeAt_ = Clock::now() + (Clock::now() - opened_) / 2;
            Release(longer_);
            keystrokeDue_ = true;
        } else if (version == 3) {
            newest_ = Clock::now();
            Release(closing_);
        } else if (version == 2) {
            olderPublished_ = true;
        }
        return true;
    }

    bool Complete() const { return newest_ != Clock::time_point() && typed_ && !olderPublished_; }
    // From the keystroke to the newest version's diagnostics, and to the server's reading it.
    double ToNewest() const { return Seconds(newest_ - typedAt_); }
    double ToTaken() const { return Seconds(keyTakenAt_ - typedAt_); }

  private:
    static double Seconds(Clock::duration duration) {
        return std::chrono::duration<double>(duration).count();
    }
    static int PublishedVersion(const std::string& bytes) {
        size_t at = bytes.find("\"textDocument/publishDiagnostics\"");
        size_t version = at == std::string::npos ? at : bytes.find("\"version\":", at);
        return version == std::string::npos ? 0 : std::atoi(bytes.c_str() + version + 10);
    }
    size_t At() const { return pending_.size() - taken_; }
    // The key is typed when the server looks whether input waits, a const look.
    void Release(const std::string& bytes) const {
        pending_ = bytes;
        taken_ = 0;
        ++phase_;
    }
    void Type(Clock::time_point now) const {
        typed_ = true;
        typedAt_ = now;
        Release(keystroke_);
    }

    std::string opening_, longer_, keystroke_, closing_;
    mutable std::string pending_;
    mutable size_t taken_ = 0;
    mutable int phase_ = 0;
    mutable bool typed_ = false;
    mutable Clock::time_point typedAt_;
    bool keystrokeDue_ = false, keyTaken_ = false, olderPublished_ = false;
    Clock::time_point opened_, typeAt_, keyTakenAt_, newest_;
};

// A keystroke during the check of a 100,000-line document, through the whole server: the time
// from the key to the newest version's diagnostics, against one version's diagnostics. A check
// that ran to its end first would make it one and a half checks; ended early, one check and the
// time the server takes to see the key (counter "seen_ms").
void BM_LspKeystrokeDuringCheck(benchmark::State& state) {
    LspBench& bench = Bench();
    if (!bench.ready) {
        state.SkipWithError("the host cannot be set up");
        return;
    }
    joblist_tool::Options options = bench.options;
    options.command = "lsp";
    options.panelNamed = true;
    std::string text = LspJobListText();
    double seen = 0;
    for (auto _ : state) {
        TypingEditor editor("file://" + bench.file, text);
        joblist_tool::ServeLanguageClient(options, editor);
        if (!editor.Complete()) {
            state.SkipWithError("the newest version was not the one published after the key");
            return;
        }
        state.SetIterationTime(editor.ToNewest());
        seen += editor.ToTaken();
    }
    state.counters["seen_ms"] = benchmark::Counter(1000 * seen / double(state.iterations()));
}
BENCHMARK(BM_LspKeystrokeDuringCheck)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool kFigures = [] {
    bench::AddFigure({"7. lsp diagnostics, 100,000 lines / check of the file",
                      "BM_LspDiagnostics/real_time", "BM_LspDiagnostics_Check/real_time", 1.5});
    bench::AddFigure({"7. for reference: lsp diagnostics, with the drive / without",
                      "BM_LspDiagnostics/real_time", "BM_LspDiagnostics_WithoutDrive/real_time",
                      0});
    bench::AddFigure({"7. hover of the unchanged document / its diagnostics",
                      "BM_LspHover/real_time", "BM_LspDiagnostics/real_time", 0.1});
    bench::AddFigure({"7. a keystroke during a check: to the newest diagnostics / diagnostics",
                      "BM_LspKeystrokeDuringCheck/manual_time", "BM_LspDiagnostics/real_time",
                      1.25});
    return true;
}();

}  // namespace
