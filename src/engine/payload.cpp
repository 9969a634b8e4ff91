/*
 * Reads the compressed application and icon from the running program's own resources and turns
 * them into checked buffers. The accessors supply a stream with its expected length and digest,
 * which the caller hands together to inflate_checked. Lengths and digests are generated constants,
 * so they must change along with the embedded streams.
 */
#include "engine/payload.h"

#include <windows.h>

#include <libdeflate.h>

#include <cstdio>
#include <limits>
#include <new>

#include "payload_info.h"
#include "resources/resource_ids.h"

namespace vornel {
namespace {

// The span points straight into the loaded module: nothing is copied or to be freed. A missing
// resource gives an empty span, which inflate_checked then reports as damage.
std::span<const std::uint8_t> resource_bytes(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (!loaded) return {};
    const void* data = LockResource(loaded);
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), SizeofResource(nullptr, found)};
}

UserMessage damaged() { return {"Ce programme d'installation est abîmé. Télécharge-le à nouveau."}; }

}  // namespace

std::span<const std::uint8_t> app_payload() { return resource_bytes(IDR_APP_PAYLOAD); }
std::uint64_t payload_size() { return generated::PAYLOAD_SIZE; }
std::string_view app_payload_digest() { return generated::PAYLOAD_DIGEST; }

std::span<const std::uint8_t> app_icon_stream() { return resource_bytes(IDR_APP_ICON_FILE); }
std::uint64_t icon_size() { return generated::ICON_SIZE; }
std::string_view icon_digest() { return generated::ICON_DIGEST; }

std::string fnv1a64_hex(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        // Unsigned overflow is intended: the hash is taken modulo 2^64. Empty input leaves the
        // start value, cbf29ce484222325.
        h *= 1099511628211ull;
    }
    // Sixteen digits and the final zero; leading zeros are kept because digests are compared as
    // text.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

Result<ByteBuffer> inflate_checked(std::span<const std::uint8_t> stream, std::uint64_t expected_size,
                                   std::string_view expected_digest) {
    // Where size_t has 32 bits, the cast below would cut off a larger length.
    if (expected_size > std::numeric_limits<std::size_t>::max()) return damaged();
    ByteBuffer out(static_cast<std::size_t>(expected_size));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    // Lack of memory says nothing about the stream, so it is not reported as damage.
    if (!inflater) throw std::bad_alloc();
    // Without a place for the inflated length the inflater itself refuses a
    // stream that ends short of the buffer or would run past it, besides a
    // malformed or truncated stream and a wrong Adler-32 value.
    const libdeflate_result status =
        libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), out.data(), out.size(), nullptr);
    // Freed before the checks, so that no return below leaks it.
    libdeflate_free_decompressor(inflater);
    if (status != LIBDEFLATE_SUCCESS) return damaged();
    if (fnv1a64_hex(out.bytes()) != expected_digest) return damaged();
    return out;
}

}  // namespace vornel
