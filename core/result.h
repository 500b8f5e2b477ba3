#pragma once
// The one shape of "it worked, or here is why not": a value, or a reason a user can read.
//
//   Result<PixelSize> size = readImageSize(path);
//   if (!size) return Failure{size.error()};
//   use(size->width);
//
// Status is the result of an operation that gives nothing back but may fail.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace quillaby::core {

struct Failure {
    std::string reason;
};

struct Done {};

template <typename T = Done>
class [[nodiscard]] Result {
public:
    Result() requires std::is_default_constructible_v<T> : m_state(T{}) {}
    Result(T value) : m_state(std::move(value)) {}            // NOLINT: implicit by design
    Result(Failure failure) : m_state(std::move(failure)) {}  // NOLINT: implicit by design

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        assert(ok());
        return std::get<T>(m_state);
    }
    T& value() & {
        assert(ok());
        return std::get<T>(m_state);
    }
    T&& value() && {
        assert(ok());
        return std::get<T>(std::move(m_state));
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    // Empty when ok().
    const std::string& error() const {
        static const std::string kNone;
        return ok() ? kNone : std::get<Failure>(m_state).reason;
    }

private:
    std::variant<T, Failure> m_state;
};

using Status = Result<Done>;

}  // namespace quillaby::core
