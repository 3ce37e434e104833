/*
 * Seals bytes into a container and opens such containers again, using AES-256-GCM and keys derived
 * with HKDF over OpenSSL. A random content key encrypts the plaintext, and that key is itself
 * encrypted under a key-encryption key which a KeyProvider picks by the generation byte in the
 * header. Sealing ends by opening its own result, so both directions run through unwrap and the
 * same piecewise decryption. Refusals of a container surface as WaveformError, while failures of
 * the library on the sealing and derivation side go through throwCipherError. The default
 * provider, built from the built-in key, is the one state shared between calls.
 */
#include "sealmere/Waveform.h"

#include "sealmere/BuiltInKey.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace sealmere {

namespace P = WaveformParameters;

namespace {

// The library's reason for the last failure, for CipherError.
[[noreturn]] void throwCipherError(const char* step) {
    // ERR_get_error takes the oldest entry off the thread's queue, and the rest is dropped below
    // so that it cannot be reported for a later, unrelated failure. With an empty queue the
    // message is the step name alone.
    std::string reason = step;
    const unsigned long code = ERR_get_error();
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason += ": ";
        reason += text;
    }
    ERR_clear_error();
    throw CipherError(reason);
}

// Ties the C-style free call to unique_ptr, so a context is released on each early return and
// throw of the functions that hold one.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

CipherContext newCipherContext() {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        throwCipherError("EVP_CIPHER_CTX_new");
    }
    return context;
}

// EVP takes int lengths: longer inputs go through in pieces.
constexpr std::size_t maximumPiece = std::size_t{1} << 30;

// RAND_bytes counts in int, so the size must fit one. The calls here ask for a nonce or a key, a
// few dozen bytes at most.
void fillRandom(std::uint8_t* out, std::size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) != 1) {
        throwCipherError("RAND_bytes");
    }
}

// The enumerator's value is the index, so the texts must stand in the order in which Case declares
// its members. Two cases share one text on purpose of wording alone; name() and the payload still
// tell them apart. The strings are static, which keeps views returned by description() valid.
const std::string& descriptionText(WaveformError::Case c) {
    static const std::string texts[] = {
        "The data was produced by a newer version of this app.",
        "The data uses an unsupported configuration.",
        "The data uses an unsupported configuration.",
        "The data does not match the expected format.",
        "The data is incomplete.",
        "The waveform could not be normalized.",
    };
    return texts[static_cast<int>(c)];
}

// The two views point into the container that was parsed and own nothing, so that container must
// outlive the Header.
struct Header {
    std::uint8_t generation;
    ByteView wrappedKey;
    ByteView content;
};

// The order of the checks decides which error a container with several defects reports: length,
// magic, format, algorithm. The generation is passed on unjudged, because the key provider decides
// about it.
Header parseContainerHeader(ByteView container) {
    // Must come first: the reads of bytes 4 to 6 and both subspans below rely on a full header
    // being present. A container of exactly headerSize passes with empty content and is refused
    // later, when that content is opened.
    if (container.size() < P::headerSize) {
        throw WaveformError::truncatedData();
    }
    if (!std::equal(P::magic.begin(), P::magic.end(), container.begin())) {
        throw WaveformError::invalidSignature();
    }
    if (container[4] != P::formatVersion) {
        throw WaveformError::unsupportedFormat(container[4]);
    }
    if (container[5] != P::algorithm) {
        throw WaveformError::unsupportedAlgorithm(container[5]);
    }
    // Byte 7 is reserved and not looked at.
    return {container[6], container.subspan(P::fixedHeaderSize, P::wrappedKeySize),
            container.subspan(P::headerSize)};
}

} // namespace

// The text goes to runtime_error as well, so what() and the description agree. The payload is the
// offending header byte, where the case has one.
WaveformError::WaveformError(Case c, std::optional<std::uint8_t> payload)
    : std::runtime_error(descriptionText(c)), case_(c), payload_(payload) {}

std::string_view description(WaveformError::Case c) { return descriptionText(c); }

std::string_view name(WaveformError::Case c) {
    switch (c) {
    case WaveformError::Case::unsupportedFormat:
        return "unsupportedFormat";
    case WaveformError::Case::unsupportedAlgorithm:
        return "unsupportedAlgorithm";
    case WaveformError::Case::unknownGeneration:
        return "unknownGeneration";
    case WaveformError::Case::invalidSignature:
        return "invalidSignature";
    case WaveformError::Case::truncatedData:
        return "truncatedData";
    case WaveformError::Case::normalizationFailed:
        return "normalizationFailed";
    }
    // Reached for a value that matches no enumerator, such as one cast from an integer.
    return "unknown";
}

// The span's fixed extent makes the length part of the type, so no run-time size check is needed
// here.
SymmetricKey::SymmetricKey(std::span<const std::uint8_t, size> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

SymmetricKey SymmetricKey::random() {
    std::array<std::uint8_t, size> bytes;
    fillRandom(bytes.data(), bytes.size());
    SymmetricKey key(bytes);
    // The key holds its own copy by now. OPENSSL_cleanse is used because the compiler may drop a
    // plain memset on an array that is about to go out of scope.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return key;
}

// A copy owns separate bytes, so the secret stays in memory until the destructor of each copy has
// wiped its own.
SymmetricKey::SymmetricKey(const SymmetricKey& other) : bytes_(other.bytes_) {}

SymmetricKey& SymmetricKey::operator=(const SymmetricKey& other) {
    bytes_ = other.bytes_;
    return *this;
}

SymmetricKey::~SymmetricKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

namespace detail {

// Runs HKDF with SHA-256 in one call and returns `length` bytes. Salt and info may be empty.
Bytes hkdfSHA256(ByteView inputKey, ByteView salt, ByteView info, std::size_t length) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (kdf == nullptr) {
        throwCipherError("EVP_KDF_fetch");
    }
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    // The context keeps its own reference to the algorithm, so this one can be dropped at once,
    // before the null check, and no path has to release it later.
    EVP_KDF_free(kdf);
    if (context == nullptr) {
        throwCipherError("EVP_KDF_CTX_new");
    }
    char digest[] = "SHA256";
    // OSSL_PARAM wants non-const pointers; nothing is written through them.
    auto octets = [](const char* key, ByteView bytes) {
        // An empty view may carry a null pointer, so a real address is passed with length 0
        // instead. It is static because the parameter stores just the pointer, which has to stay
        // valid after the lambda returns.
        static std::uint8_t none = 0;
        return OSSL_PARAM_construct_octet_string(
            key, bytes.empty() ? &none : const_cast<std::uint8_t*>(bytes.data()), bytes.size());
    };
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        octets(OSSL_KDF_PARAM_KEY, inputKey),
        octets(OSSL_KDF_PARAM_SALT, salt),
        octets(OSSL_KDF_PARAM_INFO, info),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(length);
    const int derived = EVP_KDF_derive(context, out.data(), out.size(), parameters);
    // Freed before the result is looked at, so success and failure both release it.
    EVP_KDF_CTX_free(context);
    if (derived != 1) {
        throwCipherError("EVP_KDF_derive");
    }
    return out;
}

// Hashes saltFirst followed by saltSecond as one message. The order and the bytes of both feed the
// default key: change either and containers sealed before no longer open with it.
std::array<std::uint8_t, 32> deriveContainerSalt() {
    std::array<std::uint8_t, 32> digest{};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        throwCipherError("EVP_MD_CTX_new");
    }
    unsigned int written = 0;
    // The && chain stops at the first failing step, and the context is freed afterwards on either
    // outcome.
    const bool ok = EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, LibraryConstants::saltFirst.data(),
                                     LibraryConstants::saltFirst.size()) == 1 &&
                    EVP_DigestUpdate(context, LibraryConstants::saltSecond.data(),
                                     LibraryConstants::saltSecond.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &written) == 1 && written == digest.size();
    EVP_MD_CTX_free(context);
    if (!ok) {
        throwCipherError("SHA-256");
    }
    return digest;
}

// Stretches the input key into a key-encryption key, with the computed salt and the info label
// bound in. Asking HKDF for exactly SymmetricKey::size bytes is what makes the fixed-size span
// below valid.
SymmetricKey deriveKeyEncryptionKey(ByteView inputKey) {
    const auto salt = deriveContainerSalt();
    const auto& label = LibraryConstants::infoLabel;
    Bytes derived = hkdfSHA256(inputKey, salt,
                               ByteView(reinterpret_cast<const std::uint8_t*>(label.data()), label.size()),
                               SymmetricKey::size);
    SymmetricKey key(std::span<const std::uint8_t, SymmetricKey::size>(derived.data(), SymmetricKey::size));
    // The vector would otherwise return its memory to the heap with the key still in it.
    OPENSSL_cleanse(derived.data(), derived.size());
    return key;
}

// Writes nonce, ciphertext and tag one after another, so `out` must have room for the plaintext
// plus combinedOverhead. For 10 bytes of plaintext the nonce takes bytes 0 to 11, the ciphertext
// 12 to 21 and the tag 22 to 37. A new nonce is drawn on each call, since GCM breaks down when a
// nonce repeats under one key.
void sealCombinedInto(ByteView plaintext, const SymmetricKey& key, std::uint8_t* out) {
    fillRandom(out, P::nonceSize);
    auto context = newCipherContext();
    // Three steps in a fixed order: choose the cipher, set the nonce length, then give key and
    // nonce. The nonce is read from `out`, where fillRandom has just put it.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(P::nonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), out) != 1) {
        throwCipherError("AES-GCM set-up");
    }
    std::uint8_t* cipher = out + P::nonceSize;
    std::size_t done = 0;
    // An empty plaintext skips the loop and still gets a tag, so it yields a valid combined form
    // of 28 bytes.
    while (done < plaintext.size()) {
        const std::size_t piece = std::min(maximumPiece, plaintext.size() - done);
        int written = 0;
        // GCM holds no partial block back, so each call must write as many bytes as it was given.
        // That is why `done` can serve as the offset for both input and output.
        if (EVP_EncryptUpdate(context.get(), cipher + done, &written, plaintext.data() + done,
                              static_cast<int>(piece)) != 1 ||
            static_cast<std::size_t>(written) != piece) {
            throwCipherError("AES-GCM encryption");
        }
        done += piece;
    }
    int tail = 0;
    // The tag exists only after the final call, which itself writes nothing in GCM. It lands
    // directly behind the ciphertext.
    if (EVP_EncryptFinal_ex(context.get(), cipher + done, &tail) != 1 || tail != 0 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(P::tagSize), cipher + done) !=
            1) {
        throwCipherError("AES-GCM tag");
    }
}

Bytes sealCombined(ByteView plaintext, const SymmetricKey& key) {
    Bytes out(plaintext.size() + P::combinedOverhead);
    sealCombinedInto(plaintext, key, out.data());
    return out;
}

// Decrypts a combined form piece by piece: each piece goes to the memory that
// `into(done, size)` names, then `check(piece, done, size)` may refuse it.
// True only when every piece was taken and the tag authenticates.
template <typename Into, typename Check>
bool decryptCombined(ByteView combined, const SymmetricKey& key, std::size_t pieceSize, Into into, Check check) {
    // Guards the subtraction below, which would wrap around for a shorter input. Exactly 28 bytes
    // is accepted and means an empty plaintext whose tag is still checked.
    if (combined.size() < P::combinedOverhead) {
        return false;
    }
    const std::size_t size = combined.size() - P::combinedOverhead;
    const std::uint8_t* nonce = combined.data();
    const std::uint8_t* cipher = nonce + P::nonceSize;
    // EVP wants a writable tag buffer.
    std::array<std::uint8_t, P::tagSize> tag;
    std::memcpy(tag.data(), cipher + size, tag.size());
    auto context = newCipherContext();
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(P::nonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), nonce) != 1) {
        // Failure is an answer here, not an exception, so the queue is emptied to keep this error
        // out of a later throwCipherError message.
        ERR_clear_error();
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const std::size_t piece = std::min(pieceSize, size - done);
        // `into` may name the same memory for each piece or a moving position. Either way the
        // bytes are not yet authenticated when `check` sees them, so a caller must not act on them
        // before the function returns true.
        std::uint8_t* target = into(done, piece);
        int written = 0;
        if (EVP_DecryptUpdate(context.get(), target, &written, cipher + done, static_cast<int>(piece)) != 1 ||
            static_cast<std::size_t>(written) != piece || !check(target, done, piece)) {
            ERR_clear_error();
            return false;
        }
        done += piece;
    }
    std::uint8_t none[16];
    int tail = 0;
    // The expected tag has to be set before the final call, because that call does the comparison.
    // `none` merely gives it somewhere to write.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), none, &tail) != 1 || tail != 0) {
        ERR_clear_error();
        return false;
    }
    return true;
}

// Decrypts straight into the result at the offset `done` and accepts each piece, leaving the
// verdict to the tag. The result is empty for input that is too short, for a wrong key and for
// altered bytes alike.
std::optional<Bytes> openCombined(ByteView combined, const SymmetricKey& key) {
    // Avoids a huge wrapped-around size for short input, which decryptCombined then refuses.
    Bytes plain(combined.size() >= P::combinedOverhead ? combined.size() - P::combinedOverhead : 0);
    const bool opened = decryptCombined(
        combined, key, maximumPiece, [&](std::size_t done, std::size_t) { return plain.data() + done; },
        [](const std::uint8_t*, std::size_t, std::size_t) { return true; });
    if (!opened) {
        // Nothing of a forged or damaged content leaves this function.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

// Whether the combined form opens to exactly `expected`, without a copy of it.
bool opensTo(ByteView combined, const SymmetricKey& key, ByteView expected) {
    // Equal lengths keep the memcmp below within `expected`, and they also rule out a match on a
    // mere prefix.
    if (combined.size() != expected.size() + P::combinedOverhead) {
        return false;
    }
    // On the heap: sealing may run on threads with small stacks.
    Bytes buffer(64 * 1024);
    // Each piece overwrites the last in one buffer. For 150000 bytes the pieces are 65536, 65536
    // and 18928 long; the first difference ends the run early.
    const bool same = decryptCombined(
        combined, key, buffer.size(), [&](std::size_t, std::size_t) { return buffer.data(); },
        [&](const std::uint8_t* piece, std::size_t done, std::size_t size) {
            return std::memcmp(piece, expected.data() + done, size) == 0;
        });
    OPENSSL_cleanse(buffer.data(), buffer.size());
    return same;
}

} // namespace detail

const KeyProvider& Waveform::defaultKeyProvider() {
    // Made once, on first use; a static's initialisation is safe under
    // concurrent first calls.
    static const KeyProvider provider = [] {
        // Derived before the lambda exists, and captured by value, so later calls just copy the
        // key. If derivation throws, the static stays uninitialised and the next call tries again.
        const SymmetricKey keyEncryptionKey = detail::deriveKeyEncryptionKey(builtin::inputKey);
        return KeyProvider([keyEncryptionKey](std::uint8_t generation) -> std::optional<SymmetricKey> {
            if (generation == P::currentGeneration) {
                return keyEncryptionKey;
            }
            // An empty result is how a provider says it has no such key; sealContainer and unwrap
            // turn it into unknownGeneration.
            return std::nullopt;
        });
    }();
    return provider;
}

Bytes Waveform::seal(ByteView plaintext) {
    return sealContainer(plaintext, defaultKeyProvider(), P::currentGeneration);
}

Bytes Waveform::open(ByteView container) { return openContainer(container, defaultKeyProvider()); }

bool Waveform::isSealed(ByteView bytes) noexcept {
    // The length test must run first, or the comparison would read past the end of a short input.
    return bytes.size() >= P::magic.size() && std::equal(P::magic.begin(), P::magic.end(), bytes.begin());
}

// Reports the header bytes as they stand, without asking for a key or refusing an unfamiliar
// version, algorithm or generation. Length and magic are checked in the same order as when
// opening.
WaveformInfo Waveform::info(ByteView container) {
    if (container.size() < P::headerSize) {
        throw WaveformError::truncatedData();
    }
    if (!isSealed(container)) {
        throw WaveformError::invalidSignature();
    }
    return {container[4], container[5], container[6], P::wrappedKeySize, container.size() - P::headerSize};
}

namespace {

// Steps 1 to 3 of opening: the header, the key-encryption key, the content key.
struct Unwrapped {
    Header header;
    SymmetricKey contentKey;
};

// Shared by opening and by the check at the end of sealing. A provider without the key gives
// unknownGeneration; a key that does not fit and a damaged wrapped key both give
// normalizationFailed.
Unwrapped unwrap(ByteView container, const KeyProvider& keys) {
    const Header header = parseContainerHeader(container);
    const std::optional<SymmetricKey> keyEncryptionKey = keys(header.generation);
    if (!keyEncryptionKey) {
        throw WaveformError::unknownGeneration(header.generation);
    }
    std::optional<Bytes> rawKey = detail::openCombined(header.wrappedKey, *keyEncryptionKey);
    // The size test protects the fixed-extent span below, which must cover exactly one key.
    if (!rawKey || rawKey->size() != SymmetricKey::size) {
        throw WaveformError::normalizationFailed();
    }
    SymmetricKey contentKey(std::span<const std::uint8_t, SymmetricKey::size>(rawKey->data(), SymmetricKey::size));
    OPENSSL_cleanse(rawKey->data(), rawKey->size());
    return {header, contentKey};
}

} // namespace

Bytes Waveform::sealContainer(ByteView plaintext, const KeyProvider& keys, std::uint8_t generation) {
    // Asked before anything is encrypted, and outside the try block below, so a missing key is
    // reported as unknownGeneration and not as a failed check.
    const std::optional<SymmetricKey> keyEncryptionKey = keys(generation);
    if (!keyEncryptionKey) {
        throw WaveformError::unknownGeneration(generation);
    }
    const SymmetricKey contentKey = SymmetricKey::random();

    // Built in place: header, wrapped key, then the content's combined form.
    Bytes container(P::headerSize + plaintext.size() + P::combinedOverhead);
    std::copy(P::magic.begin(), P::magic.end(), container.begin());
    container[4] = P::formatVersion;
    container[5] = P::algorithm;
    container[6] = generation;
    container[7] = 0;
    // The content starts at headerSize. The wrapped key of the next call fills the gap between the
    // fixed header and that point, so the two writes do not overlap.
    detail::sealCombinedInto(plaintext, contentKey, container.data() + P::headerSize);
    detail::sealCombinedInto(contentKey.bytes(), *keyEncryptionKey, container.data() + P::fixedHeaderSize);

    // A container that would not open again is never handed out: open it
    // with the same provider and compare, piece by piece.
    try {
        // Calls the provider a second time, so one that answers differently for the same
        // generation is caught here.
        const Unwrapped unwrapped = unwrap(container, keys);
        if (!detail::opensTo(unwrapped.header.content, unwrapped.contentKey, plaintext)) {
            throw WaveformError::normalizationFailed();
        }
    } catch (const WaveformError&) {
        // The caller's input is not to blame at this stage, so whatever case the reopening
        // reported, even unknownGeneration, is replaced by this one.
        throw WaveformError::normalizationFailed();
    }
    return container;
}

Bytes Waveform::openContainer(ByteView container, const KeyProvider& keys) {
    const Unwrapped unwrapped = unwrap(container, keys);
    std::optional<Bytes> plaintext = detail::openCombined(unwrapped.header.content, unwrapped.contentKey);
    if (!plaintext) {
        throw WaveformError::normalizationFailed();
    }
    // `*plaintext` is part of an optional, so without the move the return would copy the whole
    // content.
    return std::move(*plaintext);
}

} // namespace sealmere
