#pragma once

#include "support/GrantedAccess.h"
#include "support/Fixtures.h"
#include "TestPaths.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace kestrin::test {

// The fake NDI runtime's test controls, from the copy the coordinator loads
// (the same file opened again gives the same copy). Resets it when done.
struct FakeNdiRuntimeControls {
    void* handle = nullptr;
    void (*useClock)(bool) = nullptr;
    void (*flashAfter)(std::int64_t) = nullptr;
    void (*reset)() = nullptr;

    explicit FakeNdiRuntimeControls(const char* path) {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        useClock = reinterpret_cast<void (*)(bool)>(dlsym(handle, "fakeNdiRuntimeUseClock"));
        flashAfter = reinterpret_cast<void (*)(std::int64_t)>(dlsym(handle, "fakeNdiRuntimeFlashAfter"));
        reset = reinterpret_cast<void (*)()>(dlsym(handle, "fakeNdiRuntimeReset"));
    }
    ~FakeNdiRuntimeControls() {
        if (reset) reset();
        if (handle) dlclose(handle);
    }
    FakeNdiRuntimeControls(const FakeNdiRuntimeControls&) = delete;
    FakeNdiRuntimeControls& operator=(const FakeNdiRuntimeControls&) = delete;
    bool loaded() const { return useClock && flashAfter && reset; }
};

// A desktop home in which the coordinator loads the fake runtime as its NDI library.
class FakeNdiRuntimeHomeTest : public DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        setenv("KESTRIN_NDI_RUNTIME", KESTRIN_FAKE_NDI_RUNTIME, 1);
    }
    void TearDown() override {
        unsetenv("KESTRIN_NDI_RUNTIME");
        DesktopHomeTest::TearDown();
    }
};

} // namespace kestrin::test
