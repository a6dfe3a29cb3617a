// What engine work hands back: its value, or the localized text of the error it threw. One type for every
// operation of the model, so each reports a failure the same way.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

template <typename Value>
class EngineOutcome {
public:
    EngineOutcome(Value value) : value_(std::move(value)) {}
    static EngineOutcome failure(std::string text) { return EngineOutcome(Failure{std::move(text)}); }

    bool failed() const { return !value_.has_value(); }
    // The text to show; only for a failed outcome.
    const std::string& failureText() const { return failureText_; }
    Value& value() { return *value_; }
    const Value& value() const { return *value_; }

private:
    struct Failure {
        std::string text;
    };
    explicit EngineOutcome(Failure failure) : failureText_(std::move(failure.text)) {}

    // Two members rather than a variant: GCC's optimiser takes a moved variant's value for uninitialised.
    std::optional<Value> value_;
    std::string failureText_;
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
