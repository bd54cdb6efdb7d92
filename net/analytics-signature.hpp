#pragma once
// The signature of a batch the secondary service sends: HMAC-SHA256 of the body under the
// secret key, as 64 lower-case hexadecimal digits. The crypto library is loaded when the
// first batch is signed (on the sender's worker), never with the program.
#include <optional>
#include <string>
#include <string_view>

namespace tilsora {

class BatchSigner {
public:
    BatchSigner();
    ~BatchSigner();
    BatchSigner(const BatchSigner&) = delete;
    BatchSigner& operator=(const BatchSigner&) = delete;

    // Nothing when the crypto library cannot be loaded; error() says why.
    std::optional<std::string> sign(std::string_view secret, std::string_view body);
    const std::string& error() const { return error_; }

private:
    bool load();
    void* lib_ = nullptr;
    void* hmac_ = nullptr;
    void* sha256_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

// The header that carries the signature, and its value for a digest.
inline constexpr const char* kSignatureHeader = "Authorization";
std::string signatureHeaderValue(const std::string& hexDigest);

}  // namespace tilsora
