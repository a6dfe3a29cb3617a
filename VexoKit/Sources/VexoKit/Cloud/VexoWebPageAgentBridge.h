// Builders of the page scripts that let an agent read and drive a web page shown in a web view, the
// compact text form of a page snapshot, and the test for clicks that would send, pay or delete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every builder returns one self-contained script whose value is a JSON text with "ok"; scripts report
// their failures in that result and never throw. Texts reach a script only as JSON string literals.
namespace VexoWebPageAgentBridge {

// Interactive elements as "@e<n>" lines (stored in the page for later targets) and the page text; with
// diff, only what changed since the last snapshot of the same address.
std::string snapshotScript(std::int64_t maxNodes, std::int64_t maxTextChars, std::string_view mode, bool diff);
std::string extractTextScript(std::int64_t maxChars);
// A target is "@e<n>" (or "@<n>"), "text=<visible text>" or a CSS selector.
std::string inspectTargetScript(std::string_view target);
std::string clickScript(std::string_view target, const std::optional<std::string>& label);
std::string fillScript(std::string_view target, std::string_view value, const std::optional<std::string>& label);
std::string pressKeyScript(std::string_view key);
// "top", "bottom", "up"; anything else scrolls down.
std::string scrollScript(std::string_view direction, std::int64_t amount);

// A snapshot result as plain text for a model; a text that is not a JSON object comes back unchanged.
std::string formatCompactSnapshot(std::string_view json);
bool isRiskyAction(std::string_view target, const std::optional<std::string>& label,
                   const std::optional<std::string>& resolvedElementText);
// The text as a JSON string literal safe to place in a script (also inside a script element); the
// empty literal for text that is not UTF-8.
std::string jsonStringLiteral(std::string_view text);

} // namespace VexoWebPageAgentBridge
