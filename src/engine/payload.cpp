#include "engine/payload.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>

#include "payload_info.h"
#include "resources/resource_ids.h"

namespace vornel {
namespace {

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
std::span<const std::uint8_t> app_icon() { return resource_bytes(IDR_APP_ICON_FILE); }

std::string fnv1a64_hex(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

Result<std::vector<std::uint8_t>> inflate_checked(std::span<const std::uint8_t> stream, std::uint64_t expected_size,
                                                  std::string_view expected_digest) {
    // One byte of room past the expected length: a stream that would grow
    // beyond it is damaged, and inflating stops there.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(expected_size) + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return damaged();
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = image.data();
    z.avail_out = static_cast<uInt>(image.size());
    const int status = inflate(&z, Z_FINISH);
    const std::size_t produced = image.size() - z.avail_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END) return damaged();  // malformed, truncated, bad check value, or too long
    if (produced != expected_size) return damaged();
    image.resize(produced);
    if (fnv1a64_hex(image) != expected_digest) return damaged();
    return image;
}

}  // namespace vornel
