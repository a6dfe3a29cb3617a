#include "VexoTreskCore/Engine/DigestHasher.h"

#include <variant>

// The one-shot digest functions run the same assembly as the provider-based interface, without loading the
// providers, the configuration and the error strings first: for a small file that start costs far more
// than the hashing, and a program linking libcrypto statically then carries only the three digests.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <openssl/sha.h>

struct DigestHasher::Context {
    std::variant<MD5_CTX, SHA_CTX, SHA256_CTX> state;
};

namespace {

// Each digest's calls behind one set of overloads.
void start(MD5_CTX& state) { MD5_Init(&state); }
void start(SHA_CTX& state) { SHA1_Init(&state); }
void start(SHA256_CTX& state) { SHA256_Init(&state); }
void add(MD5_CTX& state, const void* data, std::size_t size) { MD5_Update(&state, data, size); }
void add(SHA_CTX& state, const void* data, std::size_t size) { SHA1_Update(&state, data, size); }
void add(SHA256_CTX& state, const void* data, std::size_t size) { SHA256_Update(&state, data, size); }
std::size_t finish(MD5_CTX& state, unsigned char* digest)
{
    MD5_Final(digest, &state);
    return MD5_DIGEST_LENGTH;
}
std::size_t finish(SHA_CTX& state, unsigned char* digest)
{
    SHA1_Final(digest, &state);
    return SHA_DIGEST_LENGTH;
}
std::size_t finish(SHA256_CTX& state, unsigned char* digest)
{
    SHA256_Final(digest, &state);
    return SHA256_DIGEST_LENGTH;
}

} // namespace

DigestHasher::DigestHasher(Algorithm algorithm) : context_(std::make_unique<Context>())
{
    switch (algorithm) {
    case Algorithm::md5: context_->state.emplace<MD5_CTX>(); break;
    case Algorithm::sha1: context_->state.emplace<SHA_CTX>(); break;
    case Algorithm::sha256: context_->state.emplace<SHA256_CTX>(); break;
    }
    std::visit([](auto& state) { start(state); }, context_->state);
}

DigestHasher::~DigestHasher() = default;
DigestHasher::DigestHasher(DigestHasher&&) noexcept = default;
DigestHasher& DigestHasher::operator=(DigestHasher&&) noexcept = default;

void DigestHasher::update(std::string_view bytes)
{
    if (!bytes.empty()) {
        std::visit([&](auto& state) { add(state, bytes.data(), bytes.size()); }, context_->state);
    }
}

std::string DigestHasher::finishHex()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char digest[SHA256_DIGEST_LENGTH];
    const std::size_t length = std::visit([&](auto& state) { return finish(state, digest); }, context_->state);
    std::string hex;
    hex.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}
