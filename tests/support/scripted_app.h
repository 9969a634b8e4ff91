#pragma once
// A window application for toolkit tests: each frame runs the test's script
// with the frame's number, counted from 1.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/toolkit/toolkit.h"

namespace vornel::test {

using Script = std::function<void(tk::Context&, int frame)>;

class Scripted : public tk::App {
public:
    explicit Scripted(Script script, std::optional<std::array<float, 4>> clear = std::nullopt)
        : script_(std::move(script)), clear_(clear) {}
    void update(tk::Context& ctx) override { script_(ctx, ++frame_); }
    std::array<float, 4> clear_color(const tk::Visuals& visuals) const override {
        return clear_ ? *clear_ : tk::App::clear_color(visuals);
    }

private:
    Script script_;
    std::optional<std::array<float, 4>> clear_;
    int frame_ = 0;
};

// Runs `script` in a window of its own, 560 × 380 and of a fixed size, titled
// `title`, until the window closes.
inline std::optional<tk::RunError> run_scripted_window(const std::string& title, Script script) {
    tk::WindowOptions options;
    options.title = title;
    options.inner_size = {560, 380};
    options.resizable = false;
    return tk::run_native(title, options, [&](tk::CreationContext&) { return std::make_unique<Scripted>(std::move(script)); });
}

}  // namespace vornel::test
