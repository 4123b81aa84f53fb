/*
 * Draws random bytes from the kernel and hashes text with OpenSSL, both written as lower-case hex,
 * two digits a byte, high half first.
 */
#include "server/Secrets.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace server {

namespace {

std::string hex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

}  // namespace

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    for (size_t got = 0; got < bytes;) {
        // getrandom may hand over fewer bytes than asked, so each call fills on from `got`; a
        // signal's EINTR only repeats the call, while another error throws rather than return a
        // half-filled buffer.
        const ssize_t n = ::getrandom(buffer.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed");
        }
        got += size_t(n);
    }
    return hex(buffer.data(), bytes);
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, size);
}

}  // namespace server
