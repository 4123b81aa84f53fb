#pragma once
// Player ids and tokens from the kernel's random source, and the hash a token is kept as.
#include <cstddef>
#include <string>

namespace server {

// `bytes` random bytes from getrandom(2), in hex.
std::string randomHex(size_t bytes);
// SHA-256 of `text`, in hex: a token is stored and looked up only as this.
std::string sha256Hex(const std::string& text);

}  // namespace server
