/*
 * Exercises the container from the outside, by sealing, altering bytes at known offsets and
 * comparing the error that opening reports. Other tests swap in their own key providers, compare
 * HKDF with published vectors and race several threads into the first use of the default key.
 * Errors are compared as values through errorOf, so case and payload both count. The offsets used
 * throughout are 8 for the wrapped key, 68 for the content nonce and 80 for the ciphertext.
 */
#include "sealmere/Waveform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace sealmere {
namespace {

namespace P = WaveformParameters;
using Case = WaveformError::Case;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A fixed seed gives the same bytes on each call, so a test can rebuild a plaintext instead of
// keeping it. Each byte is the low 8 bits of one generator output.
Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes out(size);
    for (auto& byte : out) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return out;
}

Bytes fromHex(std::string_view hex) {
    Bytes out;
    // Takes two digits at a time, so "0b0c" becomes 0x0b, 0x0c. The bound i + 1 leaves out a lone
    // last digit, and an empty text gives no bytes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        std::uint8_t byte = 0;
        std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        out.push_back(byte);
    }
    return out;
}

SymmetricKey keyFilledWith(std::uint8_t value) {
    std::array<std::uint8_t, SymmetricKey::size> bytes;
    bytes.fill(value);
    return SymmetricKey(bytes);
}

// The error an operation throws; fails the test when it throws none.
template <typename F>
std::optional<WaveformError> errorOf(F&& operation) {
    // Catches WaveformError alone; another exception type passes through to the test framework.
    // When nothing is thrown the result is nullopt, which the caller's comparison then judges.
    try {
        operation();
    } catch (const WaveformError& error) {
        return error;
    }
    return std::nullopt;
}

// GoogleTest builds a new fixture for each test, so each one starts from a newly sealed container.
// `plaintext` must stay declared before `container`, since members are initialised in declaration
// order and the second reads the first.
class WaveformTest : public ::testing::Test {
protected:
    const Bytes plaintext = bytesOf(R"({"id":"6C0A3F1E-9A51-4E5B-8C61-3E1F1C7D2B10","eosConnections":[]})");
    const Bytes container = Waveform::seal(plaintext);
};

TEST_F(WaveformTest, SealedDataOpensBackAndIsAlways96BytesLonger) {
    // The sizes cover no content at all, a single byte, a short text and 1 MiB. The last takes 16
    // rounds through the 64 KiB buffer that sealing uses to check its result.
    for (const Bytes& plain : {Bytes{}, bytesOf("a"), plaintext, randomBytes(1 << 20, 7)}) {
        const Bytes sealed = Waveform::seal(plain);
        // 96 is 8 bytes of fixed header, 60 of wrapped key (12 nonce, 32 key, 16 tag) and 28 of
        // nonce and tag around the content.
        EXPECT_EQ(sealed.size(), plain.size() + 96);
        EXPECT_TRUE(Waveform::isSealed(sealed));
        EXPECT_EQ(Waveform::open(sealed), plain);
        EXPECT_EQ(Waveform::info(sealed), (WaveformInfo{1, 1, 1, 60, plain.size() + 28}));
    }
    EXPECT_EQ(Bytes(container.begin(), container.begin() + 8), (Bytes{'Q', 'M', 'K', 'T', 1, 1, 1, 0}));
}

// Seals the same plaintext twice. Equal output in one of the regions would mean a key or nonce had
// been reused.
TEST_F(WaveformTest, EverySealingUsesFreshKeysAndNonces) {
    const Bytes again = Waveform::seal(plaintext);
    ASSERT_EQ(again.size(), container.size());
    // Wrapped key, content nonce and ciphertext all differ.
    EXPECT_NE(Bytes(again.begin() + 8, again.begin() + 68), Bytes(container.begin() + 8, container.begin() + 68));
    // The content nonce, 12 bytes from offset 68.
    EXPECT_NE(Bytes(again.begin() + 68, again.begin() + 80), Bytes(container.begin() + 68, container.begin() + 80));
    // From 80 to the end, which takes in the ciphertext and its tag.
    EXPECT_NE(Bytes(again.begin() + 80, again.end()), Bytes(container.begin() + 80, container.end()));
    EXPECT_EQ(Waveform::open(again), plaintext);
    EXPECT_EQ(Waveform::open(container), plaintext);
}

// The bare four letters count as sealed although nothing could be opened from them, so a true
// result does not promise a usable container. Three letters, or the same ones in lower case, do
// not match.
TEST_F(WaveformTest, IsSealedLooksAtTheMagicAlone) {
    const struct {
        Bytes bytes;
        bool sealed;
    } cases[] = {
        {bytesOf("QMKT"), true},
        {bytesOf("QMKT{\"id\":1}"), true},
        {bytesOf("QMK"), false},
        {Bytes{}, false},
        {bytesOf(R"({"id":"6C0A3F1E","compositions":[]})"), false},
        {bytesOf("qmkt"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Waveform::isSealed(c.bytes), c.sealed) << std::string(c.bytes.begin(), c.bytes.end());
    }
}

// Some rows do two kinds of damage at once to pin down the order of the checks: "{}" is both short
// and without magic and must report the length, and format 3 with algorithm 4 must report the
// format.
TEST_F(WaveformTest, HeaderDamageIsRefusedWithItsOwnError) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::optional<WaveformError> error; // none: opens normally
    } cases[] = {
        {"67 bytes", [](Bytes& b) { b.resize(67); }, WaveformError::truncatedData()},
        {"short and no magic", [](Bytes& b) { b = bytesOf("{}"); }, WaveformError::truncatedData()},
        {"other magic", [](Bytes& b) { b[0] = 'q'; }, WaveformError::invalidSignature()},
        {"fourth magic byte", [](Bytes& b) { b[3] = 0; }, WaveformError::invalidSignature()},
        {"magic before version", [](Bytes& b) { b[1] = 'X', b[4] = 9; }, WaveformError::invalidSignature()},
        {"format 2", [](Bytes& b) { b[4] = 2; }, WaveformError::unsupportedFormat(2)},
        {"format 0", [](Bytes& b) { b[4] = 0; }, WaveformError::unsupportedFormat(0)},
        {"format before algorithm", [](Bytes& b) { b[4] = 3, b[5] = 4; }, WaveformError::unsupportedFormat(3)},
        {"algorithm 2", [](Bytes& b) { b[5] = 2; }, WaveformError::unsupportedAlgorithm(2)},
        {"generation 2", [](Bytes& b) { b[6] = 2; }, WaveformError::unknownGeneration(2)},
        {"generation 0", [](Bytes& b) { b[6] = 0; }, WaveformError::unknownGeneration(0)},
        {"reserved byte", [](Bytes& b) { b[7] = 0xA5; }, std::nullopt},
    };
    for (const auto& c : cases) {
        // Damage is done to a copy, so the rows do not add up.
        Bytes damaged = container;
        c.damage(damaged);
        // The inner comparison runs only if open returns, which among these rows is meant for the
        // reserved byte. For the others the throw comes first and the error is compared below.
        const auto error = errorOf([&] {
            EXPECT_EQ(Waveform::open(damaged), plaintext) << c.what;
        });
        EXPECT_EQ(error, c.error) << c.what << ": " << (error ? error->what() : "opened");
    }
}

TEST_F(WaveformTest, AnyDamageToTheKeyOrContentIsNormalizationFailed) {
    // Starts behind the fixed header, because damage there has errors of its own. From byte 8 on,
    // each byte belongs to a nonce, a ciphertext or a tag, so a single flipped bit must break
    // authentication: below 68 when the key is unwrapped, from 68 on when the content is opened.
    for (std::size_t at = P::fixedHeaderSize; at < container.size(); ++at) {
        // The lowest and the highest bit of the byte.
        for (const std::uint8_t bit : {0x01, 0x80}) {
            Bytes damaged = container;
            damaged[at] ^= bit;
            EXPECT_EQ(errorOf([&] { Waveform::open(damaged); }), WaveformError::normalizationFailed())
                << "bit " << int(bit) << " of byte " << at;
        }
    }
    // These rows change lengths or swap whole parts. With 68 bytes the content is empty, and with
    // 68 + 27 it is one byte short of nonce plus tag, so both are refused before any decryption of
    // it.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"header only", Bytes(container.begin(), container.begin() + 68)},
        {"combined form one short", Bytes(container.begin(), container.begin() + 68 + 27)},
        {"tag cut", Bytes(container.begin(), container.end() - 1)},
        {"byte added", [&] { Bytes b = container; b.push_back(0); return b; }()},
        {"byte removed inside", [&] {
             // Leaves out byte 90, inside the ciphertext, so all that follows moves up by one.
             Bytes b(container.begin(), container.begin() + 90);
             b.insert(b.end(), container.begin() + 91, container.end());
             return b;
         }()},
        {"wrapped key of another container", [&] {
             // The foreign wrapped key is intact and unwraps under the built-in key. It yields the
             // other container's content key, so the failure comes at the second stage.
             Bytes b = container;
             const Bytes other = Waveform::seal(plaintext);
             std::copy(other.begin() + 8, other.begin() + 68, b.begin() + 8);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { Waveform::open(c.bytes); }), WaveformError::normalizationFailed()) << c.what;
    }
}

// The values 9, 8 and 7 would make open refuse this container, yet info must hand them back
// unchanged.
TEST_F(WaveformTest, InfoReadsTheHeaderWithoutJudgingIt) {
    Bytes later = container;
    later[4] = 9;
    later[5] = 8;
    later[6] = 7;
    EXPECT_EQ(Waveform::info(later), (WaveformInfo{9, 8, 7, 60, plaintext.size() + 28}));
    // A header with nothing behind it is long enough for info, while one byte less is not.
    EXPECT_EQ(Waveform::info(Bytes(container.begin(), container.begin() + 68)).contentSize, 0u);
    EXPECT_EQ(errorOf([&] { Waveform::info(Bytes(container.begin(), container.begin() + 67)); }),
              WaveformError::truncatedData());
    Bytes wrongMagic = container;
    wrongMagic[2] = 'k';
    EXPECT_EQ(errorOf([&] { Waveform::info(wrongMagic); }), WaveformError::invalidSignature());
}

TEST(WaveformKeysTest, TheKeyProviderDecidesWhichGenerationsOpen) {
    const SymmetricKey second = keyFilledWith(0x42);
    // Serves generation 2 itself and passes the rest on to the built-in provider, the way a second
    // generation can be added while containers of the first still open.
    const KeyProvider withSecond = [&](std::uint8_t generation) -> std::optional<SymmetricKey> {
        if (generation == 2) {
            return second;
        }
        return Waveform::defaultKeyProvider()(generation);
    };
    const Bytes plain = bytesOf("stage left");
    const Bytes sealed = Waveform::sealContainer(plain, withSecond, 2);
    EXPECT_EQ(sealed[6], 2);
    EXPECT_EQ(Waveform::openContainer(sealed, withSecond), plain);
    // The default provider has no key for generation 2, and the error carries that byte.
    EXPECT_EQ(errorOf([&] { Waveform::open(sealed); }), WaveformError::unknownGeneration(2));
    // Sealing must stop at the missing key. If the lookup ran inside the reopening check, this
    // would come out as normalizationFailed.
    EXPECT_EQ(errorOf([&] { Waveform::sealContainer(plain, Waveform::defaultKeyProvider(), 3); }),
              WaveformError::unknownGeneration(3));

    // A container of generation 1 under another key does not open with the built-in one.
    const KeyProvider otherFirst = [](std::uint8_t) -> std::optional<SymmetricKey> { return keyFilledWith(7); };
    const Bytes foreign = Waveform::sealContainer(plain, otherFirst, 1);
    EXPECT_EQ(foreign[6], 1);
    // The header says 1, so the built-in provider does supply a key, but the wrapped key's tag
    // does not authenticate under it. A wrong key is therefore not reported as an unknown
    // generation.
    EXPECT_EQ(errorOf([&] { Waveform::open(foreign); }), WaveformError::normalizationFailed());
    EXPECT_EQ(Waveform::openContainer(foreign, otherFirst), plain);
}

TEST(WaveformKeysTest, SealingRefusesAContainerThatDoesNotOpenAgain) {
    // A provider that hands out another key the second time: the check by
    // reopening catches it before the container leaves.
    int calls = 0;
    // The first call returns a key filled with 1, which wraps the content key; the second returns
    // one filled with 2, which cannot unwrap it.
    const KeyProvider unstable = [&](std::uint8_t) -> std::optional<SymmetricKey> {
        return keyFilledWith(static_cast<std::uint8_t>(++calls));
    };
    EXPECT_EQ(errorOf([&] { Waveform::sealContainer(bytesOf("cue 12"), unstable, 1); }),
              WaveformError::normalizationFailed());
    // Two calls show that the provider was asked again for the check and that the first key was
    // not simply reused.
    EXPECT_EQ(calls, 2);
}

// Ties each case to its text and name. As the texts are looked up by enumerator value, a reordered
// enum or text list shows up here.
TEST(WaveformErrorTest, DescriptionsAndEqualityByCaseAndPayload) {
    const struct {
        WaveformError error;
        const char* name;
        const char* description;
    } cases[] = {
        {WaveformError::unsupportedFormat(2), "unsupportedFormat",
         "The data was produced by a newer version of this app."},
        {WaveformError::unsupportedAlgorithm(2), "unsupportedAlgorithm", "The data uses an unsupported configuration."},
        {WaveformError::unknownGeneration(2), "unknownGeneration", "The data uses an unsupported configuration."},
        {WaveformError::invalidSignature(), "invalidSignature", "The data does not match the expected format."},
        {WaveformError::truncatedData(), "truncatedData", "The data is incomplete."},
        {WaveformError::normalizationFailed(), "normalizationFailed", "The waveform could not be normalized."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
        EXPECT_STREQ(c.error.what(), c.description);
        EXPECT_EQ(name(c.error.errorCase()), c.name);
    }
    EXPECT_EQ(WaveformError::unsupportedFormat(2).payload(), 2);
    EXPECT_EQ(WaveformError::truncatedData().payload(), std::nullopt);
    // Equality needs the same case and the same payload. The last two lines keep the payload at 2
    // and change the case, the final pair even sharing its description.
    EXPECT_EQ(WaveformError::unsupportedFormat(2), WaveformError::unsupportedFormat(2));
    EXPECT_FALSE(WaveformError::unsupportedFormat(2) == WaveformError::unsupportedFormat(3));
    EXPECT_FALSE(WaveformError::unsupportedFormat(2) == WaveformError::unsupportedAlgorithm(2));
    EXPECT_FALSE(WaveformError::unsupportedAlgorithm(2) == WaveformError::unknownGeneration(2));
}

TEST(WaveformDerivationTest, HkdfMatchesRfc5869) {
    // The 42 bytes asked for below exceed one SHA-256 output of 32, so the expand step has to
    // produce a second block and cut it. The row with empty salt and info also covers empty views
    // being passed to the library.
    const Bytes ikm(22, 0x0b);
    const struct {
        Bytes salt;
        Bytes info;
        const char* okm;
    } cases[] = {
        {fromHex("000102030405060708090a0b0c"), fromHex("f0f1f2f3f4f5f6f7f8f9"),
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {Bytes{}, Bytes{},
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::hkdfSHA256(ikm, c.salt, c.info, 42), fromHex(c.okm));
    }
}

TEST(WaveformConcurrencyTest, FirstUseFromManyThreadsAgreesOnOneKey) {
    // Run in a fresh process by ctest, so the default key is made here.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them. No lock is needed.
    std::vector<Bytes> sealed(8);
    for (int t = 0; t < 8; ++t) {
        // `t` is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            const Bytes plain = randomBytes(1000 + t, t);
            sealed[t] = Waveform::seal(plain);
            for (int i = 0; i < 20; ++i) {
                // The comparison adds 1 or 0 atomically. Counting here leaves the assertions to
                // the main thread.
                good += Waveform::open(Waveform::seal(plain)) == plain;
            }
        });
    }
    // Joining comes before `sealed` is read below; without it the reads would race with the
    // threads' writes.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(good.load(), 8 * 20);
    for (int t = 0; t < 8; ++t) {
        // Opens on the main thread what each thread sealed, which works only if they all got the
        // same key. The plaintext is rebuilt from its length and seed, for instance 1003 bytes
        // with seed 3.
        EXPECT_EQ(Waveform::open(sealed[t]), randomBytes(1000 + t, t));
    }
}

} // namespace
} // namespace sealmere
