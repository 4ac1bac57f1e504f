// usage: fuzzer <target> [file...]
//
// Runs the files, or the target's corpus, once with the log off and once with every level on.

#include <cstdlib>
#include <iostream>

#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"

int main(int argc, char** argv) {
    const auto& target = FuzzTarget::Named(argc > 1 ? argv[1] : "");
    std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    if (files.empty()) files.assign(CorpusOf(argv[1]), {});

    for (const auto& file : files) {
        std::cout << file.filename().string() << std::endl;
        if (!is_regular_file(file)) return EXIT_FAILURE;
        const ByteVector input = ReadCorpusFile(file);
        target.Run(input, false);
        target.Run(input, true);
    }
    return files.empty() ? EXIT_FAILURE : EXIT_SUCCESS;
}
