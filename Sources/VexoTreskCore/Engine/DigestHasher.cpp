#include "VexoTreskCore/Engine/DigestHasher.h"

#include <stdexcept>

#include <openssl/evp.h>

struct DigestHasher::Context {
    EVP_MD_CTX* context = nullptr;
    ~Context() { EVP_MD_CTX_free(context); }
};

namespace {

// Fetched once: an implicit fetch on every initialisation goes through the provider store's lock, which
// threads hashing many small files would queue on.
const EVP_MD* fetched(DigestHasher::Algorithm algorithm)
{
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    switch (algorithm) {
    case DigestHasher::Algorithm::md5: return md5;
    case DigestHasher::Algorithm::sha1: return sha1;
    case DigestHasher::Algorithm::sha256: return sha256;
    }
    return nullptr;
}

} // namespace

DigestHasher::DigestHasher(Algorithm algorithm) : context_(std::make_unique<Context>())
{
    const EVP_MD* digest = fetched(algorithm);
    context_->context = EVP_MD_CTX_new();
    if (digest == nullptr || context_->context == nullptr || EVP_DigestInit_ex2(context_->context, digest, nullptr) != 1) {
        throw std::runtime_error("digest initialisation failed");
    }
}

DigestHasher::~DigestHasher() = default;
DigestHasher::DigestHasher(DigestHasher&&) noexcept = default;
DigestHasher& DigestHasher::operator=(DigestHasher&&) noexcept = default;

void DigestHasher::update(std::string_view bytes)
{
    if (!bytes.empty()) {
        EVP_DigestUpdate(context_->context, bytes.data(), bytes.size());
    }
}

std::string DigestHasher::finishHex()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->context, digest, &length);
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}
