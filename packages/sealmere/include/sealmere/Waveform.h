#pragma once

// Sealmere: an authenticated, encrypted envelope for one byte string.
//
// The content is sealed with AES-256-GCM under a fresh random content key; the
// content key is sealed ("wrapped") under a key-encryption key that every
// installation derives the same way, so a container opens on any computer.
// Because that key is derived from material built into the program, the seal
// protects against accidental edits and damage, not against someone who has
// the program. The layout and the derivation are described in README.md.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sealmere {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The container's fixed layout.
namespace WaveformParameters {
inline constexpr std::array<std::uint8_t, 4> magic{'Q', 'M', 'K', 'T'};
inline constexpr std::uint8_t formatVersion = 1;
inline constexpr std::uint8_t algorithm = 1;
inline constexpr std::uint8_t currentGeneration = 1;
inline constexpr std::size_t keySize = 32;
inline constexpr std::size_t nonceSize = 12;
inline constexpr std::size_t tagSize = 16;
// Nonce, ciphertext and tag of one AES-GCM seal, with nothing in between.
inline constexpr std::size_t combinedOverhead = nonceSize + tagSize;
inline constexpr std::size_t wrappedKeySize = nonceSize + keySize + tagSize;
inline constexpr std::size_t fixedHeaderSize = 8;
inline constexpr std::size_t headerSize = fixedHeaderSize + wrappedKeySize;
// A container is always this much longer than its plaintext.
inline constexpr std::size_t overhead = headerSize + combinedOverhead;
} // namespace WaveformParameters

// The fixed inputs of the key-encryption key of generation 1. Changing any of
// them makes every existing container unreadable.
namespace LibraryConstants {
// Hashed one after the other into the HKDF salt.
inline constexpr std::string_view saltFirst = "app.kestrinhq.Kestrin";
inline constexpr std::string_view saltSecond = "Sealmere container salt v1";
// The HKDF info label.
inline constexpr std::string_view infoLabel = "app.kestrinhq.sealmere.kek1";
static_assert(infoLabel.size() == 27);
} // namespace LibraryConstants

class WaveformError : public std::runtime_error {
public:
    enum class Case {
        unsupportedFormat,
        unsupportedAlgorithm,
        unknownGeneration,
        invalidSignature,
        truncatedData,
        normalizationFailed,
    };

    static WaveformError unsupportedFormat(std::uint8_t found) { return {Case::unsupportedFormat, found}; }
    static WaveformError unsupportedAlgorithm(std::uint8_t found) { return {Case::unsupportedAlgorithm, found}; }
    static WaveformError unknownGeneration(std::uint8_t found) { return {Case::unknownGeneration, found}; }
    static WaveformError invalidSignature() { return {Case::invalidSignature, std::nullopt}; }
    static WaveformError truncatedData() { return {Case::truncatedData, std::nullopt}; }
    static WaveformError normalizationFailed() { return {Case::normalizationFailed, std::nullopt}; }

    Case errorCase() const { return case_; }
    // The byte found, for the three cases that carry one.
    std::optional<std::uint8_t> payload() const { return payload_; }
    // The user-facing description (also what()).
    std::string description() const { return what(); }

    friend bool operator==(const WaveformError& a, const WaveformError& b) {
        return a.case_ == b.case_ && a.payload_ == b.payload_;
    }

private:
    WaveformError(Case c, std::optional<std::uint8_t> payload);

    Case case_;
    std::optional<std::uint8_t> payload_;
};

std::string_view description(WaveformError::Case c);
// The case's name as written here ("normalizationFailed"), for tests and tools.
std::string_view name(WaveformError::Case c);

// A failure of the cipher library itself (no randomness, no memory), never of
// the data. Carries the library's own reason.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A 256-bit key whose bytes are wiped when it goes.
class SymmetricKey {
public:
    static constexpr std::size_t size = WaveformParameters::keySize;

    explicit SymmetricKey(std::span<const std::uint8_t, size> bytes);
    // Fresh from the system's random source; CipherError when it has none.
    static SymmetricKey random();
    SymmetricKey(const SymmetricKey& other);
    SymmetricKey& operator=(const SymmetricKey& other);
    ~SymmetricKey();

    std::span<const std::uint8_t, size> bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, size> bytes_;
};

// The key-encryption key of a generation; none for a generation it does not know.
using KeyProvider = std::function<std::optional<SymmetricKey>(std::uint8_t generation)>;

// The parsed fixed header of a container.
struct WaveformInfo {
    std::uint8_t formatVersion = 0;
    std::uint8_t algorithm = 0;
    std::uint8_t generation = 0;
    std::size_t wrappedKeySize = WaveformParameters::wrappedKeySize;
    std::size_t contentSize = 0;

    friend bool operator==(const WaveformInfo&, const WaveformInfo&) = default;
};

// All operations are synchronous, keep no state but the default key (made once,
// safely under concurrent first use) and may run on any thread at once.
class Waveform {
public:
    Waveform() = delete;

    // Seals with the built-in key of the current generation. Throws
    // WaveformError, or CipherError when the cipher itself fails.
    static Bytes seal(ByteView plaintext);
    // Opens with the built-in keys. Throws WaveformError.
    static Bytes open(ByteView container);
    // Begins with the magic (at least 4 bytes); never throws.
    static bool isSealed(ByteView bytes) noexcept;
    // The header, without decrypting: truncatedData or invalidSignature.
    static WaveformInfo info(ByteView container);

    // The same with an explicit key provider (and generation, for sealing).
    static Bytes sealContainer(ByteView plaintext, const KeyProvider& keys, std::uint8_t generation);
    static Bytes openContainer(ByteView container, const KeyProvider& keys);

    // Generation 1's key-encryption key, derived once per process.
    static const KeyProvider& defaultKeyProvider();
};

// The building blocks, exposed for the tests and the benchmark.
namespace detail {
// RFC 5869 HKDF with SHA-256.
Bytes hkdfSHA256(ByteView inputKey, ByteView salt, ByteView info, std::size_t length);
// SHA-256 of the two salt strings, one after the other.
std::array<std::uint8_t, 32> deriveContainerSalt();
SymmetricKey deriveKeyEncryptionKey(ByteView inputKey);
// AES-256-GCM in combined form (nonce, ciphertext, tag), no additional data.
Bytes sealCombined(ByteView plaintext, const SymmetricKey& key);
// The same into plaintext.size() + 28 bytes at out.
void sealCombinedInto(ByteView plaintext, const SymmetricKey& key, std::uint8_t* out);
// None when the combined form is too short or does not authenticate.
std::optional<Bytes> openCombined(ByteView combined, const SymmetricKey& key);
// Whether the combined form authenticates and opens to exactly `expected`.
bool opensTo(ByteView combined, const SymmetricKey& key, ByteView expected);
} // namespace detail

} // namespace sealmere
