#pragma once
#include <string>
#include <string_view>

namespace varno::net {

// The 32-character lower-case hexadecimal MD5 digest of the bytes.
std::string md5Hex(std::string_view data);

}  // namespace varno::net
