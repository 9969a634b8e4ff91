#include "ui/image_file.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/error_text.h"
#include "common/lowercase.h"
#include "common/system.h"
#include "common/text.h"
#include "common/winpath.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace vornel {

namespace {

enum class ImageFormat { Png, Bmp };

// The text after the last '.' of the file name; none without a '.'.
std::optional<std::wstring> last_extension(const std::wstring& path) {
    std::size_t name_start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (is_separator(path[i])) name_start = i + 1;
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot < name_start) return std::nullopt;
    return path.substr(dot + 1);
}

void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Status save_rgba_image(const std::wstring& path, std::uint32_t width, std::uint32_t height,
                       std::span<const std::uint8_t> rgba) {
    const std::optional<std::wstring> extension = last_extension(path);
    if (!extension || extension->empty()) return UserMessage{"le nom du fichier n'a pas d'extension (png ou bmp attendu)"};
    const std::string kind = to_lower(to_utf8_lossy(*extension));
    ImageFormat format;
    if (kind == "png" || kind == "apng") format = ImageFormat::Png;
    else if (kind == "bmp") format = ImageFormat::Bmp;
    else return UserMessage{fill("le format « {} » n'est pas pris en charge (png ou bmp attendu)", {to_utf8_lossy(*extension)})};

    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF ||
        rgba.size() != std::size_t{width} * height * 4)
        return UserMessage{"l'image à enregistrer est vide ou incomplète"};
    std::vector<std::uint8_t> encoded;
    // A picture of the window is flat colours: rows without filters pack
    // smaller than with the filters the encoder would try on each row, in a
    // fraction of the time, and a moderate effort packs them almost as tight.
    stbi_write_force_png_filter = 0;
    stbi_write_png_compression_level = 5;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const int ok = format == ImageFormat::Png
                       ? stbi_write_png_to_func(append_bytes, &encoded, w, h, 4, rgba.data(), w * 4)
                       : stbi_write_bmp_to_func(append_bytes, &encoded, w, h, 4, rgba.data());
    if (!ok || encoded.empty()) return UserMessage{"l'encodage de l'image a échoué"};
    // A cut picture is no picture: the writer deletes what it began.
    if (const auto failure = write_whole_file(path, encoded))
        return UserMessage{fill("impossible d'écrire {} : {}", {to_utf8_lossy(path), error_text(*failure)})};
    return {};
}

}  // namespace vornel
