#pragma once
// Failures travel as values: an engine step gives back either its value or one
// finished French text for the user.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vornel {

// A finished, user-facing French text, shown unchanged by every caller.
struct UserMessage {
    std::string text;
    friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(UserMessage message) : state_(std::in_place_index<1>, std::move(message)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const UserMessage& error() const { return std::get<1>(state_); }

private:
    std::variant<T, UserMessage> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(UserMessage message) : error_(std::move(message)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const UserMessage& error() const { return *error_; }

private:
    std::optional<UserMessage> error_;
};

using Status = Result<void>;

}  // namespace vornel
