// Figure 4: the merge into a 1 GiB saved file against a 1 KiB one with the same temporary file
// (the tail search must not grow with the file), and the copy of a 100 MiB temporary file against
// a plain 512-byte-block copy loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "bench_support.h"
#include "joblist.h"

namespace {

constexpr int64_t kGiB = int64_t(1) << 30;
constexpr int64_t kMiB = int64_t(1) << 20;

// The last 4 KiB of every saved file: program text with its "M17" near the end, so the tail
// window holds no NUL of the sparse part before it.
std::string SavedTail(size_t length) {
    std::string text;
    for (int line = 1; text.size() < length; ++line)
        text += "N" + std::to_string(line * 10) + " G1 X" + std::to_string(line % 90) + " F500\n";
    text.resize(length - 20);
    return text + "M17\nN99999 M30\n\n\n\n\n";
}

// A saved file of the given size, sparse up to its tail, and what it takes to put it back.
class SavedFile {
  public:
    SavedFile(const std::string& folder, int64_t size)
        : path_(folder + "/PART1.SPF"),
          size_(size),
          tail_(SavedTail(size < 4096 ? size_t(size) : 4096)) {
        Restore();
    }
    // As it was before the merge: its length and its tail.
    void Restore() const {
        int file = open(path_.c_str(), O_WRONLY | O_CREAT, 0600);
        bool ok = file >= 0 && ftruncate(file, size_) == 0 &&
                  pwrite(file, tail_.data(), tail_.size(), size_ - off_t(tail_.size())) ==
                      ssize_t(tail_.size());
        if (file >= 0)
            close(file);
        if (!ok)
            perror(path_.c_str());
    }
    std::string WindowsPath() const {
        std::string windows = path_;
        windows[windows.rfind('/')] = '\\';
        return windows;
    }

  private:
    std::string path_;
    int64_t size_;
    std::string tail_;
};

// The temporary file is deleted by every merge: each run gets a fresh link to the same content.
class TemporaryFile {
  public:
    TemporaryFile(const std::string& folder, int64_t size)
        : master_(folder + "/content.tmp"), path_(folder + "/TMP.SPF") {
        std::string block(512, 'X');
        for (size_t i = 63; i < block.size(); i += 64)
            block[i] = '\n';
        FILE* file = fopen(master_.c_str(), "wb");
        for (int64_t written = 0; file != nullptr && written < size; written += 512)
            fwrite(block.data(), 1, size_t(size - written < 512 ? size - written : 512), file);
        if (file != nullptr)
            fclose(file);
    }
    bool Place() const {
        unlink(path_.c_str());
        return link(master_.c_str(), path_.c_str()) == 0;
    }
    const std::string& master() const { return master_; }

  private:
    std::string master_;
    std::string path_;
};

std::string Subfolder(const std::string& name) {
    std::string folder = bench::PathIn(name);
    mkdir(folder.c_str(), 0700);
    return folder;
}

void MergeRuns(benchmark::State& state, const SavedFile& saved, const TemporaryFile& temporary) {
    std::string path = saved.WindowsPath();
    for (auto _ : state) {
        state.PauseTiming();
        saved.Restore();
        bool placed = temporary.Place();
        state.ResumeTiming();
        if (!placed || WpSavMergeFiles(path.c_str()) != 1)
            state.SkipWithError("the merge failed");
    }
}

void BM_MergeIntoSaved(benchmark::State& state) {
    std::string folder = Subfolder("merge-" + std::to_string(state.range(0)));
    SavedFile saved(folder, state.range(0));
    TemporaryFile temporary(folder, 1024);
    MergeRuns(state, saved, temporary);
}
BENCHMARK(BM_MergeIntoSaved)->Arg(1024)->Arg(kGiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MergeCopy(benchmark::State& state) {
    std::string folder = Subfolder("merge-copy");
    SavedFile saved(folder, 1024);
    TemporaryFile temporary(folder, 100 * kMiB);
    MergeRuns(state, saved, temporary);
    state.SetBytesProcessed(state.iterations() * 100 * kMiB);
}
BENCHMARK(BM_MergeCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same bytes through a plain loop of 512-byte reads and writes.
void BM_MergeCopy_BlockLoop(benchmark::State& state) {
    std::string folder = Subfolder("merge-copy");
    TemporaryFile temporary(folder, 100 * kMiB);
    std::string target = folder + "/loop.out";
    for (auto _ : state) {
        FILE* in = fopen(temporary.master().c_str(), "rb");
        FILE* out = fopen(target.c_str(), "wb");
        if (in == nullptr || out == nullptr) {
            state.SkipWithError("open failed");
            break;
        }
        char block[512];
        size_t read;
        do {
            read = fread(block, 1, sizeof block, in);
            fwrite(block, 1, read, out);
        } while (read == sizeof block);
        fclose(in);
        fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * 100 * kMiB);
}
BENCHMARK(BM_MergeCopy_BlockLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kFigures = [] {
    bench::AddFigure({"4. merge into a 1 GiB saved file / into a 1 KiB one",
                      "BM_MergeIntoSaved/1073741824/real_time", "BM_MergeIntoSaved/1024/real_time",
                      1.2});
    bench::AddFigure({"4. merge copying 100 MiB / 512-byte-block copy loop",
                      "BM_MergeCopy/real_time", "BM_MergeCopy_BlockLoop/real_time", 0});
    return true;
}();

}  // namespace
