/*
 * Builds self-contained JavaScript snippets that read or act on a web page, and turns their JSON
 * replies into compact text. Each public builder clamps or quotes its inputs into named constants,
 * then joins script pieces inside one immediately invoked function, so the page returns a single
 * JSON string. Snapshots store element references in window.__vexoRefMap, and later scripts
 * resolve targets such as "@e3" through that map, so a snapshot must run before those refs can
 * resolve. formatCompactSnapshot renders a snapshot reply, and isRiskyAction judges from target
 * and label text whether an action may send, pay or delete.
 */
#include "VexoKit/Cloud/VexoWebPageAgentBridge.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>


#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"

namespace VexoWebPageAgentBridge {

namespace {

using Constant = std::pair<std::string_view, std::string>;

// Formats an integer with to_chars; 24 bytes fit the longest int64 text, "-9223372036854775808" at
// 20 characters, so the conversion cannot run out of room.
std::string decimal(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Emits "const NAME = value;" for each pair ahead of the body, all inside "(function() {...})();".
// Values are pasted verbatim, so callers must pass numbers, "true"/"false" or text already quoted
// by jsonStringLiteral.
std::string script(std::initializer_list<Constant> constants, std::string_view body)
{
    std::string text = "(function() {\n";
    for (const auto& [name, value] : constants) {
        text += "  const ";
        text += name;
        text += " = ";
        text += value;
        text += ";\n";
    }
    text += body;
    text += "})();";
    return text;
}

// Shared by the scripts that take a target.
constexpr std::string_view kFindTarget = R"JS(  const vexoClean = function(value) {
    return String(value == null ? "" : value).replace(/\s+/g, " ").trim();
  };
  const vexoFindTarget = function(target) {
    let wanted = String(target == null ? "" : target);
    if (wanted.length === 0) { return null; }
    if (/^@\d+$/.test(wanted)) { wanted = "@e" + wanted.slice(1); }
    if (wanted.charAt(0) === "@") {
      const refs = window.__vexoRefMap;
      if (refs && typeof refs.has === "function" && refs.has(wanted)) {
        const found = refs.get(wanted);
        return found && found.isConnected ? found : null;
      }
    }
    if (wanted.toLowerCase().indexOf("text=") === 0) {
      const needle = wanted.slice(5).trim().toLowerCase();
      let best = null;
      let bestLength = Infinity;
      const candidates = document.querySelectorAll('a, button, [role="button"], [role="listitem"], [role="row"], span, div');
      for (const candidate of candidates) {
        const own = vexoClean(candidate.innerText || candidate.getAttribute("aria-label") || "").toLowerCase();
        if (own.length === 0) { continue; }
        if (own === needle) { return candidate; }
        if (own.indexOf(needle) >= 0 && own.length < bestLength) {
          best = candidate;
          bestLength = own.length;
        }
      }
      return best;
    }
    try {
      return document.querySelector(wanted);
    } catch (error) {
      return null;
    }
  };
)JS";

// Draws one fixed-position ring 3px outside the element's box; any earlier ring with the same id
// is removed first, so at most one shows. It fades at 1250 ms and is detached at 1650 ms, elements
// under 2px are skipped, the badge is cut to 36 characters, and any error is swallowed so the ring
// never fails the action.
constexpr std::string_view kHighlightRing = R"JS(  const vexoShowRing = function(element, badge) {
    try {
      if (!element || typeof element.getBoundingClientRect !== "function" || !document.body) { return; }
      const box = element.getBoundingClientRect();
      if (!box || box.width < 2 || box.height < 2) { return; }
      const previous = document.getElementById("__vexoAgentHighlightRing");
      if (previous && previous.parentNode) { previous.parentNode.removeChild(previous); }
      const ring = document.createElement("div");
      ring.id = "__vexoAgentHighlightRing";
      const style = ring.style;
      style.position = "fixed";
      style.boxSizing = "border-box";
      style.left = Math.max(0, box.left - 3) + "px";
      style.top = Math.max(0, box.top - 3) + "px";
      style.width = (box.width + 6) + "px";
      style.height = (box.height + 6) + "px";
      style.border = "2px solid #38E8FF";
      style.borderRadius = "8px";
      style.boxShadow = "0 0 0 3px rgba(56,232,255,0.22), 0 4px 16px rgba(0,0,0,0.28)";
      style.pointerEvents = "none";
      style.zIndex = "2147483647";
      style.opacity = "1";
      style.transition = "opacity 0.35s ease-out";
      if (badge) {
        const pill = document.createElement("div");
        pill.textContent = "AI · " + String(badge).slice(0, 36);
        const pillStyle = pill.style;
        pillStyle.position = "absolute";
        pillStyle.left = "0px";
        pillStyle.top = "-22px";
        pillStyle.background = "#071921";
        pillStyle.color = "#38E8FF";
        pillStyle.border = "1px solid rgba(56,232,255,0.65)";
        pillStyle.borderRadius = "999px";
        pillStyle.padding = "2px 8px";
        pillStyle.font = "600 10px -apple-system,BlinkMacSystemFont,sans-serif";
        pillStyle.whiteSpace = "nowrap";
        pillStyle.boxShadow = "0 2px 8px rgba(0,0,0,0.35)";
        ring.appendChild(pill);
      }
      document.body.appendChild(ring);
      setTimeout(function() { ring.style.opacity = "0"; }, 1250);
      setTimeout(function() { if (ring.parentNode) { ring.parentNode.removeChild(ring); } }, 1650);
    } catch (error) {
    }
  };
)JS";

// Closes the "try {" that every body piece opens, so it must be the last piece; any thrown error
// becomes {ok: false, error} instead of escaping the page call.
constexpr std::string_view kFailureGuard = R"JS(  } catch (error) {
    return JSON.stringify({ok: false, error: String(error && error.message ? error.message : error)});
  }
)JS";

// Gathers the document plus shadow roots breadth-first, stopping at 40 roots, then lists visible
// matching elements as "@eN [kind] \"label\"" lines. Refs are numbered by line count, so elements
// skipped for no label leave no gaps, and the map is replaced on each run, which makes refs from
// an older snapshot stale. Password values show only as a mask. With DIFF and a previous snapshot
// of the same URL, it returns only new lines, the removed count and new text lines, keeping the
// last MAX_TEXT characters of that text.
constexpr std::string_view kSnapshotBody = R"JS(  try {
    const clean = function(value, limit) {
      let text = String(value == null ? "" : value).replace(/\s+/g, " ").trim();
      if (text.length > limit) { text = text.slice(0, limit) + "…"; }
      return text;
    };
    const roots = [document];
    for (let index = 0; index < roots.length && roots.length < 40; index++) {
      for (const element of roots[index].querySelectorAll("*")) {
        if (roots.length >= 40) { break; }
        if (element.shadowRoot && roots.indexOf(element.shadowRoot) < 0) { roots.push(element.shadowRoot); }
      }
    }
    let query;
    if (MODE === "forms") {
      query = 'input, textarea, select, [role="textbox"], [contenteditable="true"], button[type="submit"]';
    } else if (MODE === "buttons") {
      query = 'button, [role="button"], input[type="submit"], input[type="button"]';
    } else if (MODE === "links") {
      query = 'a[href]';
    } else {
      query = 'a[href], button, input, textarea, select, [role="button"], [role="textbox"], [role="listitem"], [role="row"], [contenteditable="true"], [tabindex="0"]';
    }
    const refs = new Map();
    window.__vexoRefMap = refs;
    const taken = new Set();
    const lines = [];
    const isVisible = function(element) {
      const style = window.getComputedStyle(element);
      if (!style || style.display === "none" || style.visibility === "hidden" || style.opacity === "0") { return false; }
      const box = element.getBoundingClientRect();
      return box.width > 1 && box.height > 1;
    };
    collect: for (const root of roots) {
      for (const element of root.querySelectorAll(query)) {
        if (lines.length >= MAX_NODES) { break collect; }
        if (taken.has(element)) { continue; }
        taken.add(element);
        if (!isVisible(element)) { continue; }
        const tag = element.tagName.toLowerCase();
        const aria = clean(element.getAttribute("aria-label") || element.getAttribute("title") || "", 80);
        const placeholder = clean(element.getAttribute("placeholder") || "", 60);
        const text = clean(element.innerText || element.textContent || "", 90);
        let value = "";
        if (tag === "input" || tag === "textarea" || tag === "select") {
          if (tag === "input" && String(element.type).toLowerCase() === "password") {
            value = element.value ? "••••" : "";
          } else {
            value = clean(element.value, 60);
          }
        }
        const label = aria || text || placeholder || element.getAttribute("data-testid") || "";
        if (!label && !(tag === "input" || tag === "textarea" || element.isContentEditable)) { continue; }
        const ref = "@e" + (lines.length + 1);
        refs.set(ref, element);
        let kind = tag;
        if (element.isContentEditable || element.getAttribute("role") === "textbox") {
          kind = "textbox";
        } else if (element.getAttribute("role") === "button") {
          kind = "button";
        } else if (tag === "input" && element.hasAttribute("type")) {
          kind = "input:" + element.getAttribute("type");
        }
        let line = ref + " [" + kind + "]";
        if (label) { line += " \"" + label + "\""; }
        if (value) { line += " val=\"" + value + "\""; }
        if (element.disabled === true || element.getAttribute("aria-disabled") === "true") { line += " (disabled)"; }
        lines.push(line);
      }
    }
    const container = document.querySelector('main, [role="main"], #main') || document.body;
    const rendered = container ? (container.innerText || container.textContent || "") : "";
    const textLines = rendered.split(/[\r\n]+/).map(function(line) { return line.replace(/\s+/g, " ").trim(); })
      .filter(function(line) { return line.length > 0; });
    let pageText = textLines.join("\n");
    if (pageText.length > MAX_TEXT) { pageText = pageText.slice(0, MAX_TEXT) + "\n…[truncated]"; }
    const title = document.title;
    const url = location.href;
    const previous = window.__vexoLastSnapshot;
    window.__vexoLastSnapshot = {url: url, title: title, elements: lines, textLines: textLines};
    if (DIFF && previous && previous.url === url) {
      const before = new Set(previous.elements);
      const now = new Set(lines);
      const added = lines.filter(function(line) { return !before.has(line); });
      const removedCount = previous.elements.filter(function(line) { return !now.has(line); }).length;
      const knownText = new Set(previous.textLines);
      let addedText = textLines.filter(function(line) { return !knownText.has(line); }).join("\n");
      if (addedText.length > MAX_TEXT) { addedText = addedText.slice(addedText.length - MAX_TEXT); }
      const unchanged = added.length === 0 && removedCount === 0 && addedText.length === 0 && previous.title === title;
      return JSON.stringify({ok: true, isDiff: true, unchanged: unchanged, title: title, url: url,
        nodeCount: lines.length, addedElements: added, removedCount: removedCount, addedText: addedText});
    }
    return JSON.stringify({ok: true, isDiff: false, title: title, url: url, nodeCount: lines.length,
      elements: lines, text: pageText});
)JS";

// Prefers a main or conversation container over the whole body, collapses whitespace per line and
// drops empty lines; when longer than MAX it keeps the tail, so the most recent lines survive.
constexpr std::string_view kExtractBody = R"JS(  try {
    const container = document.querySelector('#main, main, [role="main"], .messages-layout, [data-testid="conversation-panel-messages"]') || document.body;
    const rendered = container ? (container.innerText || container.textContent || "") : "";
    let text = rendered.split(/[\r\n]+/).map(function(line) { return line.replace(/\s+/g, " ").trim(); })
      .filter(function(line) { return line.length > 0; }).join("\n");
    if (text.length > MAX) { text = text.slice(text.length - MAX); }
    return JSON.stringify({ok: true, title: document.title, url: location.href, text: text});
)JS";

// Reports whether TARGET resolves and a label joined from aria-label, title, data-testid and up to
// 80 characters of text, skipping empty parts.
constexpr std::string_view kInspectBody = R"JS(  try {
    const element = vexoFindTarget(TARGET);
    if (!element) { return JSON.stringify({ok: false, found: false, label: ""}); }
    const parts = [element.getAttribute("aria-label"), element.getAttribute("title"), element.getAttribute("data-testid"),
      String(element.innerText || "").slice(0, 80)].filter(function(part) { return part; });
    return JSON.stringify({ok: true, found: true, tag: element.tagName.toLowerCase(), label: parts.join(" ")});
)JS";

// Scrolls and focuses before clicking so the ring is drawn where the element now sits; scroll and
// focus failures are ignored, but a throwing click becomes an error reply. An empty BADGE is
// falsy, so the ring shows the resolved label or "Click".
constexpr std::string_view kClickBody = R"JS(  try {
    const element = vexoFindTarget(TARGET);
    if (!element) { return JSON.stringify({ok: false, error: "Target not found: " + TARGET}); }
    try { element.scrollIntoView({block: "center", inline: "center", behavior: "instant"}); } catch (error) {}
    try { element.focus(); } catch (error) {}
    const resolved = vexoClean(element.getAttribute("aria-label") || element.innerText || element.tagName.toLowerCase()).slice(0, 80);
    vexoShowRing(element, BADGE || resolved || "Click");
    try {
      element.click();
    } catch (error) {
      return JSON.stringify({ok: false, error: String(error && error.message ? error.message : error)});
    }
    return JSON.stringify({ok: true, clicked: resolved});
)JS";

// When TARGET does not resolve, including an empty one, it falls back to the first matching
// composer or text field in a fixed selector order. Contenteditable fields get their contents
// selected and replaced via execCommand, with textContent plus an input event as fallback; input
// and textarea values go through the prototype's value setter, followed by input and change
// events. Other tags are refused.
constexpr std::string_view kFillBody = R"JS(  try {
    let element = vexoFindTarget(TARGET);
    if (!element) {
      const composers = ['footer [contenteditable="true"][role="textbox"]', '[data-testid="conversation-compose-box-input"]',
        '#editable-message-text', '[role="textbox"][contenteditable="true"]', 'textarea', 'input[type="text"]',
        'input[type="search"]'];
      for (const selector of composers) {
        element = document.querySelector(selector);
        if (element) { break; }
      }
    }
    if (!element) { return JSON.stringify({ok: false, error: "Input element not found: " + TARGET}); }
    try { element.scrollIntoView({block: "center", behavior: "instant"}); } catch (error) {}
    try { element.focus(); } catch (error) {}
    vexoShowRing(element, BADGE || "Draft");
    const tag = element.tagName.toLowerCase();
    if (element.isContentEditable) {
      try {
        const selection = window.getSelection();
        const range = document.createRange();
        range.selectNodeContents(element);
        selection.removeAllRanges();
        selection.addRange(range);
        if (!document.execCommand("insertText", false, VALUE)) {
          element.textContent = VALUE;
          element.dispatchEvent(new InputEvent("input", {bubbles: true, inputType: "insertText", data: VALUE}));
        }
      } catch (error) {
        element.textContent = VALUE;
        element.dispatchEvent(new Event("input", {bubbles: true}));
      }
      return JSON.stringify({ok: true, mode: "contenteditable", length: VALUE.length});
    }
    if (tag === "input" || tag === "textarea") {
      const prototype = tag === "input" ? window.HTMLInputElement.prototype : window.HTMLTextAreaElement.prototype;
      const descriptor = Object.getOwnPropertyDescriptor(prototype, "value");
      if (descriptor && descriptor.set) {
        descriptor.set.call(element, VALUE);
      } else {
        element.value = VALUE;
      }
      element.dispatchEvent(new Event("input", {bubbles: true}));
      element.dispatchEvent(new Event("change", {bubbles: true}));
      return JSON.stringify({ok: true, mode: tag, length: VALUE.length});
    }
    return JSON.stringify({ok: false, error: "Target is not an editable field (" + tag + ")"});
)JS";

// Sends keydown, keypress and keyup to the focused element, or the body, using KEY as both key and
// code.
constexpr std::string_view kKeyBody = R"JS(  try {
    const target = document.activeElement || document.body;
    for (const type of ["keydown", "keypress", "keyup"]) {
      target.dispatchEvent(new KeyboardEvent(type, {key: KEY, code: KEY, bubbles: true, cancelable: true}));
    }
    return JSON.stringify({ok: true, key: KEY});
)JS";

// Picks the first matching scroll container, else the document's scrolling element. "top" and
// "bottom" jump, "up" moves by -PX and every other direction moves down by PX. Progress divides by
// at least 1, so a page that cannot scroll reports 0 rather than dividing by zero.
constexpr std::string_view kScrollBody = R"JS(  try {
    const scroller = document.querySelector('[data-testid="conversation-panel-messages"], .MessageList, [role="main"], main')
      || document.scrollingElement || document.documentElement;
    if (!scroller) { return JSON.stringify({ok: false, error: "No scrollable container"}); }
    if (DIR === "top") {
      scroller.scrollTo({top: 0, behavior: "instant"});
    } else if (DIR === "bottom") {
      scroller.scrollTo({top: scroller.scrollHeight, behavior: "instant"});
    } else if (DIR === "up") {
      scroller.scrollBy({top: -PX, behavior: "instant"});
    } else {
      scroller.scrollBy({top: PX, behavior: "instant"});
    }
    const progress = Math.round(scroller.scrollTop / Math.max(1, scroller.scrollHeight - scroller.clientHeight) * 100);
    return JSON.stringify({ok: true, direction: DIR, progressPercent: progress});
)JS";

// Concatenates script pieces in the given order; helpers such as vexoFindTarget must precede the
// body that calls them, and kFailureGuard must come last.
std::string body(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const auto piece : pieces) {
        text += piece;
    }
    return text;
}

// Whole-word action words, lowercase, with multi-word phrases allowed because isRiskyAction
// matches on space boundaries; several appear in both accented and unaccented spellings.
constexpr std::array<std::string_view, 27> kRiskyButtonPatterns = {
    "send",     "gönder",  "gonder",   "reply",  "yanıtla", "pay",    "öde",     "ode",      "checkout",
    "buy",      "satın al", "satin al", "purchase", "order", "sipariş", "delete", "sil",      "remove",
    "kaldır",   "kaldir",  "block",    "engelle", "report", "şikayet", "transfer", "confirm payment", "onayla ve öde",
};

// Attribute and class fragments that mark a send control; unlike the word patterns, any substring
// hit counts.
constexpr std::array<std::string_view, 6> kSendMarkers = {
    R"(data-testid="send")", R"(data-icon="send")", R"(aria-label="send")", R"(aria-label="gönder")",
    "send-button", "message-send",
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Returns the array's strings only when every element is a string; a missing key, a non-array or
// any non-string element gives an empty list rather than a partial one.
std::vector<std::string> stringList(const vexo::json::Value& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) {
        return {};
    }
    std::vector<std::string> list;
    for (const auto& element : *it) {
        if (!element.is_string()) {
            return {};
        }
        list.push_back(element.get<std::string>());
    }
    return list;
}

// Accepts only integer JSON numbers; if asInt still throws TypeError the member counts as absent,
// and callers then use their own default.
std::optional<std::int64_t> integerMember(const vexo::json::Value& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    try {
        return vexo::json::asInt(*it);
    } catch (const vexo::json::TypeError&) {
        return std::nullopt;
    }
}

// Missing or non-string members become an empty string, so formatting never throws on a malformed
// reply.
std::string textMember(const vexo::json::Value& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a real boolean true counts; a string "true" or the number 1 gives false.
bool isTrue(const vexo::json::Value& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

// Quotes text as a JSON string that is also a valid script literal; if dumping throws, or yields
// under two characters, the result is the empty literal "\"\"".
std::string jsonStringLiteral(std::string_view text)
{
    std::string literal;
    try {
        literal = vexo::json::Value(std::string(text)).dump();
    } catch (const vexo::json::Value::exception&) {
        return "\"\"";
    }
    if (literal.size() < 2) {
        return "\"\"";
    }
    // Older script engines end a line at U+2028 and U+2029, and "</" would close a script element that
    // holds the script: none of them may stand in the literal as they are.
    std::string safe;
    safe.reserve(literal.size());
    // Each replacement advances i past the bytes it consumed: two extra for the three-byte line
    // and paragraph separators, one for "/". For example, a</b becomes "a<\/b".
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal.compare(i, 3, "\xE2\x80\xA8") == 0) {
            safe += "\\u2028";
            i += 2;
        } else if (literal.compare(i, 3, "\xE2\x80\xA9") == 0) {
            safe += "\\u2029";
            i += 2;
        } else if (literal[i] == '<' && i + 1 < literal.size() && literal[i + 1] == '/') {
            safe += "<\\/";
            ++i;
        } else {
            safe += literal[i];
        }
    }
    return safe;
}

// Clamps node count to 10..200 and text to 400..16000, so 500 nodes become 200 and 5 become 10; an
// unknown MODE falls to the snapshot's broad default query.
std::string snapshotScript(std::int64_t maxNodes, std::int64_t maxTextChars, std::string_view mode, bool diff)
{
    return script({{"MAX_NODES", decimal(std::clamp<std::int64_t>(maxNodes, 10, 200))},
                   {"MAX_TEXT", decimal(std::clamp<std::int64_t>(maxTextChars, 400, 16000))},
                   {"MODE", jsonStringLiteral(mode)},
                   {"DIFF", diff ? "true" : "false"}},
                  body({kSnapshotBody, kFailureGuard}));
}

// Clamps the kept tail to 500..20000 characters.
std::string extractTextScript(std::int64_t maxChars)
{
    return script({{"MAX", decimal(std::clamp<std::int64_t>(maxChars, 500, 20000))}}, body({kExtractBody, kFailureGuard}));
}

std::string inspectTargetScript(std::string_view target)
{
    // Only kFindTarget is needed here, since inspection draws no ring.
    return script({{"TARGET", jsonStringLiteral(target)}}, body({kFindTarget, kInspectBody, kFailureGuard}));
}

std::string clickScript(std::string_view target, const std::optional<std::string>& label)
{
    // No label gives an empty BADGE, letting the page fall back to the element's own label.
    return script({{"TARGET", jsonStringLiteral(target)}, {"BADGE", jsonStringLiteral(label.value_or(""))}},
                  body({kFindTarget, kHighlightRing, kClickBody, kFailureGuard}));
}

std::string fillScript(std::string_view target, std::string_view value, const std::optional<std::string>& label)
{
    // The badge defaults to "Draft" here as well as inside the page script.
    return script({{"TARGET", jsonStringLiteral(target)},
                   {"VALUE", jsonStringLiteral(value)},
                   {"BADGE", jsonStringLiteral(label.value_or("Draft"))}},
                  body({kFindTarget, kHighlightRing, kFillBody, kFailureGuard}));
}

std::string pressKeyScript(std::string_view key)
{
    return script({{"KEY", jsonStringLiteral(key)}}, body({kKeyBody, kFailureGuard}));
}

std::string scrollScript(std::string_view direction, std::int64_t amount)
{
    // Direction is lowercased so "Top" or "UP" match the page's exact comparisons; amount is
    // clamped to 80..3000 pixels.
    return script({{"DIR", jsonStringLiteral(vexo::unicode::lowercased(direction))},
                   {"PX", decimal(std::clamp<std::int64_t>(amount, 80, 3000))}},
                  body({kScrollBody, kFailureGuard}));
}

// Replies nested deeper than 64 levels are not parsed, and those, unparseable text or a non-object
// are returned unchanged. An empty title shows as "(untitled)".
std::string formatCompactSnapshot(std::string_view json)
{
    const auto document = vexo::json::nestingDepthExceeds(json, 64) ? std::nullopt : vexo::json::tryParse(json);
    if (!document || !document->is_object()) {
        return std::string(json);
    }
    const auto& snapshot = *document;
    std::string title = textMember(snapshot, "title");
    if (title.empty()) {
        title = "(untitled)";
    }
    const std::string header = title + " | " + textMember(snapshot, "url");
    std::vector<std::string> lines;
    // A diff marked unchanged collapses to two lines. Otherwise the header reads, for example,
    // "PAGE (DIFF): Inbox | url [total refs: 12, +2/-1]", with the total falling back to the
    // number of added refs when nodeCount is absent.
    if (isTrue(snapshot, "isDiff")) {
        if (isTrue(snapshot, "unchanged")) {
            return "PAGE (DIFF · UNCHANGED): " + header + "\nNo changes since previous snapshot.";
        }
        const auto added = stringList(snapshot, "addedElements");
        const std::int64_t removed = integerMember(snapshot, "removedCount").value_or(0);
        const std::string addedText = textMember(snapshot, "addedText");
        const std::int64_t nodes
            = integerMember(snapshot, "nodeCount").value_or(static_cast<std::int64_t>(added.size()));
        lines.push_back("PAGE (DIFF): " + header + " [total refs: " + decimal(nodes) + ", +"
                        + decimal(static_cast<std::int64_t>(added.size())) + "/-" + decimal(removed) + "]");
        if (!added.empty()) {
            lines.push_back("NEW REFS (" + decimal(static_cast<std::int64_t>(added.size())) + "):");
            lines.insert(lines.end(), added.begin(), added.end());
        }
        if (!addedText.empty()) {
            lines.push_back("NEW CONTENT:");
            lines.push_back(addedText);
        }
    } else {
        // Full snapshots print the header, then the refs and content sections only when each is
        // non-empty.
        const auto elements = stringList(snapshot, "elements");
        const std::string text = textMember(snapshot, "text");
        lines.push_back("PAGE: " + header);
        if (!elements.empty()) {
            lines.push_back("REFS (" + decimal(static_cast<std::int64_t>(elements.size())) + "):");
            lines.insert(lines.end(), elements.begin(), elements.end());
        }
        if (!text.empty()) {
            lines.push_back("CONTENT:");
            lines.push_back(text);
        }
    }
    // Joins with newlines and no trailing newline.
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            joined += '\n';
        }
        joined += lines[i];
    }
    return joined;
}

// Judges the lowercased, trimmed join of target, label and resolved text; text that is empty after
// trimming is never risky.
bool isRiskyAction(std::string_view target, const std::optional<std::string>& label,
                   const std::optional<std::string>& resolvedElementText)
{
    const std::string text = vexo::utf8::trimmed(
        vexo::unicode::lowercased(std::string(target) + " " + label.value_or("") + " " + resolvedElementText.value_or("")));
    if (text.empty()) {
        return false;
    }
    // Send markers are checked first, as plain substrings.
    for (const auto marker : kSendMarkers) {
        if (contains(text, marker)) {
            return true;
        }
    }
    const std::string_view view = text;
    // A pattern matches the whole text, a space-bounded word, the first or last word, a word after
    // "=", or a quoted word. Example: target "text=Pay" gives "text=pay", which holds "=pay", so
    // it is risky, while "sender" matches no send rule.
    for (const auto pattern : kRiskyButtonPatterns) {
        const std::string p(pattern);
        if (view == pattern || contains(view, " " + p + " ") || view.starts_with(p + " ") || view.ends_with(" " + p)
            || contains(view, "=" + p) || contains(view, "\"" + p + "\"")) {
            return true;
        }
    }
    return false;
}

} // namespace VexoWebPageAgentBridge
