// What engine work hands back: its value, or the localized text of the error it threw. One type for every
// operation of the model, so each reports a failure the same way.
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

template <typename Value>
class EngineOutcome {
public:
    EngineOutcome(Value value) : state_(std::in_place_index<0>, std::move(value)) {}
    static EngineOutcome failure(std::string text) { return EngineOutcome(std::in_place_index<1>, std::move(text)); }

    bool failed() const { return state_.index() == 1; }
    // The text to show; only for a failed outcome.
    const std::string& failureText() const { return std::get<1>(state_); }
    Value& value() { return std::get<0>(state_); }
    const Value& value() const { return std::get<0>(state_); }

private:
    template <std::size_t Index>
    EngineOutcome(std::in_place_index_t<Index> index, std::string text) : state_(index, std::move(text))
    {
    }

    std::variant<Value, std::string> state_;
};

// Calls `call` and keeps what it returns (std::monostate for nothing), or the localized description of
// what it threw.
template <typename Call>
auto engineOutcomeOf(Call&& call)
{
    using Returned = std::invoke_result_t<Call&>;
    using Value = std::conditional_t<std::is_void_v<Returned>, std::monostate, Returned>;
    try {
        if constexpr (std::is_void_v<Returned>) {
            call();
            return EngineOutcome<Value>(std::monostate{});
        } else {
            return EngineOutcome<Value>(call());
        }
    } catch (const std::exception& error) {
        return EngineOutcome<Value>::failure(localizedDescription(error));
    }
}

} // namespace vexo::viewmodel
