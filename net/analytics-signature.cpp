/*
 * Computes the HMAC-SHA256 of a batch's body as hex text, with functions looked up in libcrypto at
 * run time. sign() calls load() itself, so no set-up call is needed; the OpenSSL headers supply
 * only types and constants.
 */
#include "net/analytics-signature.hpp"

#include <dlfcn.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/opensslv.h>

namespace tilsora {

namespace {
using HmacFn = decltype(&::HMAC);
using Sha256Fn = decltype(&::EVP_sha256);
}  // namespace

BatchSigner::BatchSigner() = default;

// The library stays loaded: the process's HTTP library uses it too.
BatchSigner::~BatchSigner() = default;

bool BatchSigner::load() {
    // The library is tried once; after a failure each later call returns false with the first
    // error_ kept.
    if (tried_) return hmac_ && sha256_;
    tried_ = true;
    // The major version comes from the headers compiled against, so the function types taken from
    // them fit the library: 3 gives "libcrypto.so.3".
    const std::string name = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    lib_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib_) {
        const char* why = ::dlerror();
        error_ = why ? why : name + " cannot be loaded";
        return false;
    }
    hmac_ = ::dlsym(lib_, "HMAC");
    sha256_ = ::dlsym(lib_, "EVP_sha256");
    if (!hmac_ || !sha256_) error_ = name + " lacks HMAC or EVP_sha256";
    return hmac_ && sha256_;
}

std::optional<std::string> BatchSigner::sign(std::string_view secret, std::string_view body) {
    if (!load()) return std::nullopt;
    const auto hmac = reinterpret_cast<HmacFn>(hmac_);
    const auto sha256 = reinterpret_cast<Sha256Fn>(sha256_);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!hmac(sha256(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(body.data()),
              body.size(), digest, &length) ||
        length != 32) {
        error_ = "HMAC-SHA256 failed";
        return std::nullopt;
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    // High half first: byte 0xa7 becomes "a7", and 32 bytes make 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::string signatureHeaderValue(const std::string& hexDigest) { return "HMAC-SHA256 " + hexDigest; }

}  // namespace tilsora
