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
#include <climits>
#include <cstring>
#include <memory>

namespace sealmere {

namespace P = WaveformParameters;

namespace {

// The library's reason for the last failure, for CipherError.
[[noreturn]] void throwCipherError(const char* step) {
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

void fillRandom(std::uint8_t* out, std::size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) != 1) {
        throwCipherError("RAND_bytes");
    }
}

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

struct Header {
    std::uint8_t generation;
    ByteView wrappedKey;
    ByteView content;
};

Header parseContainerHeader(ByteView container) {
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
    return "unknown";
}

SymmetricKey::SymmetricKey(std::span<const std::uint8_t, size> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

SymmetricKey SymmetricKey::random() {
    std::array<std::uint8_t, size> bytes;
    fillRandom(bytes.data(), bytes.size());
    SymmetricKey key(bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return key;
}

SymmetricKey::SymmetricKey(const SymmetricKey& other) : bytes_(other.bytes_) {}

SymmetricKey& SymmetricKey::operator=(const SymmetricKey& other) {
    bytes_ = other.bytes_;
    return *this;
}

SymmetricKey::~SymmetricKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

namespace detail {

Bytes hkdfSHA256(ByteView inputKey, ByteView salt, ByteView info, std::size_t length) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (kdf == nullptr) {
        throwCipherError("EVP_KDF_fetch");
    }
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (context == nullptr) {
        throwCipherError("EVP_KDF_CTX_new");
    }
    char digest[] = "SHA256";
    // OSSL_PARAM wants non-const pointers; nothing is written through them.
    auto octets = [](const char* key, ByteView bytes) {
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
    EVP_KDF_CTX_free(context);
    if (derived != 1) {
        throwCipherError("EVP_KDF_derive");
    }
    return out;
}

std::array<std::uint8_t, 32> deriveContainerSalt() {
    std::array<std::uint8_t, 32> digest{};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        throwCipherError("EVP_MD_CTX_new");
    }
    unsigned int written = 0;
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

SymmetricKey deriveKeyEncryptionKey(ByteView inputKey) {
    const auto salt = deriveContainerSalt();
    const auto& label = LibraryConstants::infoLabel;
    Bytes derived = hkdfSHA256(inputKey, salt,
                               ByteView(reinterpret_cast<const std::uint8_t*>(label.data()), label.size()),
                               SymmetricKey::size);
    SymmetricKey key(std::span<const std::uint8_t, SymmetricKey::size>(derived.data(), SymmetricKey::size));
    OPENSSL_cleanse(derived.data(), derived.size());
    return key;
}

Bytes sealCombined(ByteView plaintext, const SymmetricKey& key) {
    Bytes out(P::nonceSize + plaintext.size() + P::tagSize);
    fillRandom(out.data(), P::nonceSize);
    auto context = newCipherContext();
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(P::nonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), out.data()) != 1) {
        throwCipherError("AES-GCM set-up");
    }
    std::uint8_t* cipher = out.data() + P::nonceSize;
    std::size_t done = 0;
    while (done < plaintext.size()) {
        const std::size_t piece = std::min(maximumPiece, plaintext.size() - done);
        int written = 0;
        if (EVP_EncryptUpdate(context.get(), cipher + done, &written, plaintext.data() + done,
                              static_cast<int>(piece)) != 1 ||
            static_cast<std::size_t>(written) != piece) {
            throwCipherError("AES-GCM encryption");
        }
        done += piece;
    }
    int tail = 0;
    if (EVP_EncryptFinal_ex(context.get(), cipher + done, &tail) != 1 || tail != 0 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(P::tagSize), cipher + done) !=
            1) {
        throwCipherError("AES-GCM tag");
    }
    return out;
}

std::optional<Bytes> openCombined(ByteView combined, const SymmetricKey& key) {
    if (combined.size() < P::combinedOverhead) {
        return std::nullopt;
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
        ERR_clear_error();
        return std::nullopt;
    }
    Bytes plain(size);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t piece = std::min(maximumPiece, size - done);
        int written = 0;
        if (EVP_DecryptUpdate(context.get(), plain.data() + done, &written, cipher + done,
                              static_cast<int>(piece)) != 1 ||
            static_cast<std::size_t>(written) != piece) {
            ERR_clear_error();
            OPENSSL_cleanse(plain.data(), plain.size());
            return std::nullopt;
        }
        done += piece;
    }
    int tail = 0;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + done, &tail) != 1 || tail != 0) {
        // Nothing of a forged or damaged content leaves this function.
        ERR_clear_error();
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

} // namespace detail

const KeyProvider& Waveform::defaultKeyProvider() {
    // Made once, on first use; a static's initialisation is safe under
    // concurrent first calls.
    static const KeyProvider provider = [] {
        const SymmetricKey keyEncryptionKey = detail::deriveKeyEncryptionKey(builtin::inputKey);
        return KeyProvider([keyEncryptionKey](std::uint8_t generation) -> std::optional<SymmetricKey> {
            if (generation == P::currentGeneration) {
                return keyEncryptionKey;
            }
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
    return bytes.size() >= P::magic.size() && std::equal(P::magic.begin(), P::magic.end(), bytes.begin());
}

WaveformInfo Waveform::info(ByteView container) {
    if (container.size() < P::headerSize) {
        throw WaveformError::truncatedData();
    }
    if (!isSealed(container)) {
        throw WaveformError::invalidSignature();
    }
    return {container[4], container[5], container[6], P::wrappedKeySize, container.size() - P::headerSize};
}

Bytes Waveform::sealContainer(ByteView plaintext, const KeyProvider& keys, std::uint8_t generation) {
    const std::optional<SymmetricKey> keyEncryptionKey = keys(generation);
    if (!keyEncryptionKey) {
        throw WaveformError::unknownGeneration(generation);
    }
    const SymmetricKey contentKey = SymmetricKey::random();
    const Bytes content = detail::sealCombined(plaintext, contentKey);
    const Bytes wrappedKey = detail::sealCombined(contentKey.bytes(), *keyEncryptionKey);
    if (content.size() != plaintext.size() + P::combinedOverhead || wrappedKey.size() != P::wrappedKeySize) {
        throw WaveformError::normalizationFailed();
    }

    Bytes container;
    container.reserve(P::headerSize + content.size());
    container.insert(container.end(), P::magic.begin(), P::magic.end());
    container.push_back(P::formatVersion);
    container.push_back(P::algorithm);
    container.push_back(generation);
    container.push_back(0);
    container.insert(container.end(), wrappedKey.begin(), wrappedKey.end());
    container.insert(container.end(), content.begin(), content.end());

    // A container that would not open again is never handed out.
    Bytes reopened;
    try {
        reopened = openContainer(container, keys);
    } catch (const WaveformError&) {
        throw WaveformError::normalizationFailed();
    }
    if (!std::equal(reopened.begin(), reopened.end(), plaintext.begin(), plaintext.end())) {
        throw WaveformError::normalizationFailed();
    }
    return container;
}

Bytes Waveform::openContainer(ByteView container, const KeyProvider& keys) {
    const Header header = parseContainerHeader(container);
    const std::optional<SymmetricKey> keyEncryptionKey = keys(header.generation);
    if (!keyEncryptionKey) {
        throw WaveformError::unknownGeneration(header.generation);
    }
    std::optional<Bytes> rawKey = detail::openCombined(header.wrappedKey, *keyEncryptionKey);
    if (!rawKey || rawKey->size() != SymmetricKey::size) {
        throw WaveformError::normalizationFailed();
    }
    const SymmetricKey contentKey(std::span<const std::uint8_t, SymmetricKey::size>(rawKey->data(), SymmetricKey::size));
    OPENSSL_cleanse(rawKey->data(), rawKey->size());
    std::optional<Bytes> plaintext = detail::openCombined(header.content, contentKey);
    if (!plaintext) {
        throw WaveformError::normalizationFailed();
    }
    return std::move(*plaintext);
}

} // namespace sealmere
