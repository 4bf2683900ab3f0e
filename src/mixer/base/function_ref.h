// A borrowed callable, for steps that are handed down and run before the call returns.
// It owns nothing: never keep one beyond the statement that made it.
#pragma once

#include <type_traits>
#include <utility>

namespace mixer {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)>
{
public:
    FunctionRef() = default;

    template <typename Callable>
    requires(!std::is_same_v<Callable, FunctionRef> &&
             std::is_invocable_r_v<Result, const Callable&, Args...>) FunctionRef(const Callable& callable)
        : m_callable(&callable), m_call([](const void* target, Args... args) {
              return static_cast<Result>(
                  (*static_cast<const Callable*>(target))(std::forward<Args>(args)...));
          })
    {
    }

    explicit operator bool() const { return m_call != nullptr; }
    Result operator()(Args... args) const { return m_call(m_callable, std::forward<Args>(args)...); }

private:
    const void* m_callable = nullptr;
    Result (*m_call)(const void*, Args...) = nullptr;
};

}  // namespace mixer
