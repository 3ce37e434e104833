/*
 * Compares a seed file with the bytes a test passes in, after rewriting it when the environment
 * asks for that.
 */
#include "support/FuzzSeeds.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrin::test {

void expectFuzzSeed(const std::string& corpusFolder, const std::string& target, const std::string& name,
                    const std::string& bytes) {
    const std::filesystem::path file = std::filesystem::path(corpusFolder) / target / name;
    if (std::getenv("KESTRIN_WRITE_FUZZ_SEEDS")) {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the comparison below
        // reads the finished file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    EXPECT_EQ(readText(file), bytes) << file << " is missing or stale: run with KESTRIN_WRITE_FUZZ_SEEDS=1";
}

} // namespace kestrin::test
