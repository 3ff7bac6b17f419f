// Identity helpers: random user ids and one-way hashes of link tokens.
#pragma once

#include <string>

namespace Tessary::UserSystem::Secure {

// A random version-4 UUID from the operating system's random source: 36 lower-case
// hexadecimal characters in 8-4-4-4-12 groups.
std::string NewUserId();

// A salted Argon2id hash of `token` in the standard encoded form (salt and parameters
// inside). Never the token itself. Empty on failure (out of memory).
std::string HashToken(const std::string& token);
// Whether `token` matches a HashToken result.
bool VerifyToken(const std::string& encoded, const std::string& token);

} // namespace Tessary::UserSystem::Secure
