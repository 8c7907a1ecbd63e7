/*
 * Hashes bytes with OpenSSL's one-shot digest and spells the result in hexadecimal, throwing when
 * the digest cannot be computed.
 */
#include "platform/net/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace varno::net {

std::string md5Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 indisponível");
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High nibble first: byte 0x3f gives "3f".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace varno::net
