#pragma once

#include <string>

namespace kestrin::test {

// A fuzz target's seed of valid input, kept in fuzz/corpus/<target>/<name>:
// with KESTRIN_WRITE_FUZZ_SEEDS set in the environment the file is (re)written,
// otherwise it must hold exactly these bytes, so that the seeds follow the
// format as the peers that make them do. Fails the test when they differ.
void expectFuzzSeed(const std::string& corpusFolder, const std::string& target, const std::string& name,
                    const std::string& bytes);

} // namespace kestrin::test
