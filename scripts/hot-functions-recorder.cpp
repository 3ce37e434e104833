// Built into the libraries only by scripts/hot-functions, together with
// -finstrument-functions: notes each function the first time it runs and, at
// exit, appends them to $KESTRIN_FUNCTION_LOG as "library offset" lines.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

// 2 to the power 18 gives 262144 slots. A slot holding 0 is free, and once filled it never
// changes, which is why relaxed ordering is enough.
constexpr int slotBits = 18;
constexpr std::size_t slots = std::size_t{1} << slotBits;
std::atomic<std::uintptr_t> seen[slots];

// Runs on entry to each instrumented function, on any thread, so it takes no lock. Instrumenting
// it would make it call itself without end.
[[gnu::no_instrument_function]] void note(std::uintptr_t function) {
    // The top 18 bits of the product form the index, so it stays below slots.
    std::size_t i = static_cast<std::size_t>((function >> 4) * 0x9E3779B97F4A7C15ull >> (64 - slotBits));
    for (std::size_t probes = 0; probes < slots; ++probes, i = (i + 1) & (slots - 1)) {
        std::uintptr_t held = seen[i].load(std::memory_order_relaxed);
        // A lost race loads the winner's address into held; the next line then stops if it is the
        // same function, otherwise probing moves on.
        if (held == 0 && seen[i].compare_exchange_strong(held, function, std::memory_order_relaxed)) return;
        if (held == function) return;
    }
}

[[gnu::no_instrument_function, gnu::destructor]] void writeOut() {
    const char* path = std::getenv("KESTRIN_FUNCTION_LOG");
    if (!path) return;
    std::FILE* out = std::fopen(path, "a");
    if (!out) return;
    for (auto& slot : seen) {
        const std::uintptr_t function = slot.load(std::memory_order_relaxed);
        Dl_info info{};
        if (function == 0 || !dladdr(reinterpret_cast<void*>(function), &info) || !info.dli_fname) continue;
        // Subtracting the load base makes the offset independent of where the library was mapped:
        // 0x7f0000001a40 with base 0x7f0000000000 prints 1a40.
        std::fprintf(out, "%s %zx\n", info.dli_fname,
                     static_cast<std::size_t>(function - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
    }
    std::fclose(out);
}

} // namespace

extern "C" {
[[gnu::no_instrument_function]] void __cyg_profile_func_enter(void* function, void*) {
    note(reinterpret_cast<std::uintptr_t>(function));
}
[[gnu::no_instrument_function]] void __cyg_profile_func_exit(void*, void*) {}
}
