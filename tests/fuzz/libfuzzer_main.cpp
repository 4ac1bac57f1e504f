// usage: fuzzer --<target> [libFuzzer's options] [folder | file...]
//
// A folder is the corpus to grow. It first gets the inputs of the source tree's corpus.

#include <string>

#include "foundation/system/files.h"
#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"

namespace {

/// Logging is slow, so only inputs with a multiple of this length have it.
constexpr std::size_t kLoggedLengths = 8;

const FuzzTarget* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::vector<std::string> arguments(*argv, *argv + *argc);
    const std::string name = arguments.size() > 1 && arguments[1].starts_with("--") ? arguments[1].substr(2) : "";
    target = &FuzzTarget::Named(name);

    const std::filesystem::path folder = arguments.back();
    if (!is_directory(folder)) return 0;
    for (const auto& file : CorpusOf(name)) {
        FcFileUtils::WriteToFile(folder / file.path().stem(), std::string{AsText(ReadCorpusFile(file))});
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    target->Run({data, size}, size % kLoggedLengths == 0);
    return 0;
}
