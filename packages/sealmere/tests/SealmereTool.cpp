// seal IN OUT | open IN OUT: one container operation on files, with the
// built-in key. A refused container prints "refused <case> [<byte>]" and exits 3.
#include "sealmere/Waveform.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

bool readFile(const char* path, sealmere::Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Stream-buffer iterators take raw bytes and skip no white space. An empty file gives an empty
    // vector, which can be sealed.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const char* path, const sealmere::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late write failure shows in the state tested
    // next.
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: sealmere_tool seal|open IN OUT\n";
        return 2;
    }
    const std::string operation = argv[1];
    sealmere::Bytes input;
    if (!readFile(argv[2], input)) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    try {
        sealmere::Bytes output;
        if (operation == "seal") {
            output = sealmere::Waveform::seal(input);
        } else if (operation == "open") {
            output = sealmere::Waveform::open(input);
        } else {
            std::cerr << "unknown operation " << operation << "\n";
            return 2;
        }
        // Reached after the operation has succeeded, so a refused container leaves an existing OUT
        // file untouched.
        if (!writeFile(argv[3], output)) {
            std::cerr << "cannot write " << argv[3] << "\n";
            return 2;
        }
    } catch (const sealmere::WaveformError& error) {
        // This handler must precede the std::exception one, which would also match, as
        // WaveformError is a runtime_error. Refusals go to standard output, other failures to
        // standard error.
        std::cout << "refused " << sealmere::name(error.errorCase());
        if (error.payload()) {
            // Without the cast the byte would print as a character; format byte 2 must appear as
            // "2".
            std::cout << ' ' << static_cast<int>(*error.payload());
        }
        std::cout << '\n' << error.description() << '\n';
        return 3;
    } catch (const std::exception& error) {
        std::cerr << "failed: " << error.what() << "\n";
        return 4;
    }
    return 0;
}
