#pragma once
// The data the installer carries: the application image and the icon file,
// each as one zlib stream with its inflated length and digest.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_buffer.h"
#include "common/result.h"

namespace vornel {

std::span<const std::uint8_t> app_payload();  // APP_PAYLOAD, the zlib stream
std::uint64_t payload_size();                 // expected inflated length
std::string_view app_payload_digest();        // APP_PAYLOAD_DIGEST, 16 hex digits

std::span<const std::uint8_t> app_icon_stream();  // APP_ICON, the .ico file as a zlib stream
std::uint64_t icon_size();                        // the .ico file's length
std::string_view icon_digest();                   // its digest, 16 hex digits

// FNV-1a over 64 bits, as 16 lower-case hexadecimal digits.
std::string fnv1a64_hex(std::span<const std::uint8_t> bytes);

// Inflates a zlib stream that must give exactly `expected_size` bytes with
// the digest `expected_digest`. A malformed or truncated stream, a wrong
// Adler-32 value, any other length and any other digest all give the damage
// message.
Result<ByteBuffer> inflate_checked(std::span<const std::uint8_t> stream, std::uint64_t expected_size,
                                   std::string_view expected_digest);

}  // namespace vornel
