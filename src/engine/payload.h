#pragma once
// The data the installer carries: the application image as one zlib stream,
// its inflated length and digest, and the icon file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace vornel {

std::span<const std::uint8_t> app_payload();  // APP_PAYLOAD, the zlib stream
std::uint64_t payload_size();                 // expected inflated length
std::string_view app_payload_digest();        // APP_PAYLOAD_DIGEST, 16 hex digits
std::span<const std::uint8_t> app_icon();     // APP_ICON, the .ico file

// FNV-1a over 64 bits, as 16 lower-case hexadecimal digits.
std::string fnv1a64_hex(std::span<const std::uint8_t> bytes);

// Inflates a zlib stream and checks it against the expected length and
// digest; any mismatch or inflate error gives the damage message.
Result<std::vector<std::uint8_t>> inflate_checked(std::span<const std::uint8_t> stream, std::uint64_t expected_size,
                                                  std::string_view expected_digest);

}  // namespace vornel
