// Fuzz target: program-path resolution of a program argument against a fuzzed default directory.
// Input: the default directory, a line feed, then the program argument.
#include <memory>

#include "fuzz_support.h"
#include "joblist/job_line.h"
#include "joblist/program_path.h"

namespace {

// A copy in a block of exactly its size, so ASan sees any access past its terminator.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

bool HoldsLowerCase(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z')
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader input(data, size);
    std::string defaultDirectory = input.TakeLine();
    // The program argument comes from a JobLine field: at most 499 characters.
    std::string program = input.TakeRest().substr(0, kTokenFieldSize - 1);
    std::unique_ptr<char[]> directory = ExactCopy(defaultDirectory.c_str());
    std::unique_ptr<char[]> argument = ExactCopy(program.c_str());
    size_t argumentLength = strlen(argument.get());

    std::unique_ptr<ProgramPath> path(new ProgramPath);
    memset(path.get(), 0x7f, sizeof *path);  // a field left unterminated is then noticed
    int16_t result = ResolveProgramPath(argument.get(), directory.get(), path.get());

    FUZZ_CHECK(result == 1 || result == -5);
    FUZZ_CHECK(strlen(argument.get()) == argumentLength);  // the argument is only read
    if (result != 1)
        return 0;
    FUZZ_CHECK(argumentLength <= 125);
    FUZZ_CHECK(fuzzing::IsTerminated(path->directoryPart, kDirectoryPartSize));
    FUZZ_CHECK(strlen(path->directoryPart) == path->directoryLength);
    FUZZ_CHECK(path->filePart >= argument.get() &&
               path->filePart <= argument.get() + argumentLength);
    FUZZ_CHECK(strlen(path->filePart) == path->fileLength);
    FUZZ_CHECK(strlen(path->filePart) <= 123);
    bool bareName = argument[0] != '/' && argument[0] != '\\';
    if (bareName) {
        FUZZ_CHECK(argumentLength <= 32);
        FUZZ_CHECK(strcmp(path->filePart, argument.get()) == 0);
        FUZZ_CHECK(strcmp(path->directoryPart, directory.get()) == 0);
        FUZZ_CHECK(!HoldsLowerCase(directory.get()));
        return 0;
    }
    FUZZ_CHECK(path->directoryPart[0] == '\\');
    FUZZ_CHECK(strlen(path->directoryPart) <= 82);
    FUZZ_CHECK(strchr(path->directoryPart, '/') == nullptr);
    // The file part is the tail of the argument.
    size_t fileLength = strlen(path->filePart);
    FUZZ_CHECK(strcmp(argument.get() + argumentLength - fileLength, path->filePart) == 0);
    return 0;
}
