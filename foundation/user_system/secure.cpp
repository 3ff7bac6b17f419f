/*
 * Wraps libsodium to make random user ids and to hash and check link tokens. Hashing and checking
 * stop with an empty or false result if the library cannot start.
 */
#include "foundation/user_system/secure.h"

#include <cstdio>
#include <sodium.h>

namespace Tessary::UserSystem::Secure {

namespace {
bool EnsureSodium() {
    // The static runs sodium_init once, even with several threads; a result of 1 means already
    // initialised, hence >= 0.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

std::string NewUserId() {
    EnsureSodium();
    unsigned char b[16] = {};
    randombytes_buf(b, sizeof b);
    // Keeps the low four bits and forces the high ones: 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminating zero.
    char out[37] = {};
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::string HashToken(const std::string& token) {
    if (!EnsureSodium()) return {};
    char encoded[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(encoded, token.data(), token.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return encoded;
}

bool VerifyToken(const std::string& encoded, const std::string& token) {
    if (!EnsureSodium() || encoded.empty()) return false;
    // The salt and cost settings are read from the encoded text.
    return crypto_pwhash_str_verify(encoded.c_str(), token.data(), token.size()) == 0;
}

} // namespace Tessary::UserSystem::Secure
