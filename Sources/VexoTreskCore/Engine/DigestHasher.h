// Incremental message digests (MD5, SHA-1, SHA-256) through libcrypto, written as lower-case hexadecimal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class DigestHasher {
public:
    enum class Algorithm { md5, sha1, sha256 };

    explicit DigestHasher(Algorithm algorithm);
    ~DigestHasher();
    DigestHasher(DigestHasher&&) noexcept;
    DigestHasher& operator=(DigestHasher&&) noexcept;
    DigestHasher(const DigestHasher&) = delete;
    DigestHasher& operator=(const DigestHasher&) = delete;

    void update(std::string_view bytes);
    // Two lower-case hexadecimal digits per byte. The hasher is spent afterwards.
    std::string finishHex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
