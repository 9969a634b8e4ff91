#pragma once
// The native window that runs an application: its options, the application
// interface, and run_native.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/context.h"
#include "ui/toolkit/geometry.h"

namespace vornel::tk {

class App {
public:
    virtual ~App() = default;
    virtual void update(Context& ctx) = 0;
    // Four normalised components the window is cleared with before each frame.
    virtual std::array<float, 4> clear_color(const Visuals& visuals) const;
};

struct CreationContext {
    Context& ctx;
};

using AppCreator = std::function<std::unique_ptr<App>(CreationContext&)>;

struct IconData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows from the top
};

struct WindowOptions {
    std::string title;
    Vec2 inner_size{800, 600};
    std::optional<Vec2> min_inner_size;
    bool resizable = true;
    bool maximize_button = true;
    std::optional<IconData> icon;
    // Always centred on the monitor under the pointer when it opens.
};

struct RunError {
    std::string description;  // French, fits inside a sentence
};

// Opens the window, calls `create` once before the first frame, runs the
// event loop on the calling thread until the window has closed, then
// destroys the application and the window and returns.
[[nodiscard]] std::optional<RunError> run_native(std::string_view app_name, const WindowOptions& options,
                                                 const AppCreator& create);

}  // namespace vornel::tk
