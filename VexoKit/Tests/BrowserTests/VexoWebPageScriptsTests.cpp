// The page scripts run in a real browser engine: headless Chromium loads a fixture page, evaluates the
// built scripts one after the other (timers on virtual time) and writes their results into the page,
// which is dumped and read back.
#include <map>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <httplib.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoWebPageAgentBridge.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace bridge = VexoWebPageAgentBridge;
namespace json = vexo::json;
using vexo::test::TestDir;

namespace {

// Runs once the page has loaded, with a zero-delay timer so the page's own load handlers finish
// first. The indirect `(0, eval)` evaluates each step in global scope, not inside this function,
// so steps see page globals such as `clicks` and `events`. `String()` makes every result a string:
// `undefined` becomes "undefined" and `null` becomes "null". A throwing step records "THREW …" and
// the later steps still run. The results replace the whole document, percent-encoded so the DOM
// dump cannot escape or reshape them.
constexpr char kHarness[] = R"JS(window.addEventListener("load", function() {
  setTimeout(async function() {
    const results = {};
    for (const step of window.__vexoSteps) {
      let value;
      try {
        value = String((0, eval)(step.code));
      } catch (error) {
        value = "THREW " + error;
      }
      results[step.name] = value;
      if (step.wait > 0) {
        await new Promise(function(resolve) { setTimeout(resolve, step.wait); });
      }
    }
    document.documentElement.innerHTML = '<head></head><body><pre id="vexo-results">'
      + encodeURIComponent(JSON.stringify(results)) + '</pre></body>';
  }, 0);
});
)JS";

// Steps run in order; each result is kept under its name.
class BrowserRun {
public:
    // `waitMs` is a pause after this step, before the next one starts. The harness awaits it on a
    // timer, so under Chromium's virtual time it costs no wall-clock time. Later steps can then
    // observe what pending timers did in the meantime.
    void step(const std::string& name, const std::string& code, int waitMs = 0)
    {
        // The keys `name`, `code` and `wait` must match the fields the harness reads from each
        // entry of `window.__vexoSteps`.
        steps_.push_back({{"name", name}, {"code", code}, {"wait", waitMs}});
    }

    // Loads the page (the steps and the harness are added at its end) and returns the results by name.
    std::map<std::string, std::string> run(const TestDir& dir, const std::string& page) const
    {
        // The JSON dump is a valid JavaScript array literal. Because it sits in its own .js file
        // rather than inline, a `</script>` inside step code cannot end an HTML script element.
        dir.makeFile("steps.js", "window.__vexoSteps = " + steps_.dump() + ";\n");
        dir.makeFile("harness.js", kHarness);
        // Both scripts are appended after the page's markup and inline script, so the harness's
        // load listener is registered after the fixture has set up its handlers and shadow root.
        dir.makeFile("page.html", page + "\n<script src=\"steps.js\"></script><script src=\"harness.js\"></script>\n");
        const auto chromium = VexoBinaryLocator::locate("chromium");
        // An empty map here is caught by the test's `ASSERT_FALSE(results.empty())`, though the
        // test already skips when Chromium is missing.
        if (!chromium) {
            return {};
        }
        // Served from 127.0.0.1, so the page has an origin and same-document navigation works.
        httplib::Server server;
        // Serves the temp directory at the root, so page.html, steps.js and harness.js resolve as
        // relative URLs.
        server.set_mount_point("/", dir.path());
        // Binds to a free port on loopback only. The returned port is put into the URL given to
        // Chromium.
        const int port = server.bind_to_any_port("127.0.0.1");
        // `listen_after_bind` blocks, so it runs on its own thread. The loop yields until the
        // server reports running, before Chromium is started.
        std::thread serving([&server] { server.listen_after_bind(); });
        while (!server.is_running()) {
            std::this_thread::yield();
        }
        // `--dump-dom` prints the serialized DOM once the page settles.
        // `--virtual-time-budget=30000` lets timers advance without real waiting: the waits in the
        // steps add up to 1300 + 500 + 1700 + 1700 = 5200 ms, well inside the budget. The profile
        // lives in the temp directory, so each run starts fresh.
        const auto result = VexoProcessRunner::run(
            *chromium,
            {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--user-data-dir=" + (dir / "profile"),
             "--window-size=1200,900", "--virtual-time-budget=30000", "--dump-dom", "http://127.0.0.1:" + std::to_string(port) + "/page.html"},
            std::nullopt, std::nullopt, true);
        // `stop` must come before `join`, because the serving thread stays inside
        // `listen_after_bind` until the server is stopped.
        server.stop();
        serving.join();
        const std::string out = result.stdoutData;
        const std::string open = "<pre id=\"vexo-results\">";
        const auto start = out.find(open);
        // The search for `</pre>` starts at the marker, so an earlier `</pre>` in the output
        // cannot be taken as the end. When the marker is missing, `start` is npos and the check
        // below reports it.
        const auto end = out.find("</pre>", start);
        if (start == std::string::npos || end == std::string::npos) {
            // Only the first 2000 characters of stdout and stderr are kept, which keeps a failure
            // message readable when the harness never wrote its results.
            ADD_FAILURE() << "no results in the page: " << out.substr(0, 2000) << result.stderrData.substr(0, 2000);
            return {};
        }
        // The payload lies between the end of the opening tag and `</pre>`. If percent decoding
        // fails, "{}" is parsed instead, and each later lookup then reports its missing result
        // through `parsed`.
        const auto decoded = vexo::percent::decode(out.substr(start + open.size(), end - start - open.size()));
        std::map<std::string, std::string> results;
        const json::Value document = json::parse(decoded.value_or("{}"));
        for (const auto& [name, value] : document.items()) {
            // Every value is a JSON string, because the harness passed each result through
            // `String()`.
            results[name] = value.get<std::string>();
        }
        return results;
    }

private:
    // Starts as an empty array, so a run with no steps still writes `window.__vexoSteps = [];`.
    json::Value steps_ = json::Value::array();
};

// Forty paragraphs make the 500-pixel `main` scrollable and its text longer than the 400- and
// 500-character limits used by the snapshot and extract steps. The last one, "Paragraph 40", is
// what the extract check looks for at the end of the text.
std::string formPage()
{
    std::string paragraphs;
    for (int i = 1; i <= 40; ++i) {
        paragraphs += "<p>Paragraph " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.</p>\n";
    }
    // The `.hidden` button has `display: none`, and the snapshots are expected to leave it out.
    // `#blank` has a size and a tabindex but no text, which makes it a click target with no label.
    return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Compose</title>
<style>
  body { font: 14px sans-serif; margin: 0; }
  main { display: block; height: 500px; overflow: auto; }
  .hidden { display: none; }
  #blank { display: inline-block; width: 60px; height: 24px; background: #ddd; }
</style></head>
<body>
<main>
<h1>Inbox</h1>
<label>Name <input id="name" type="text" placeholder="Your name" value="Ada"></label>
<input id="pw" type="password" aria-label="Password" value="hunter2-secret">
<textarea id="notes" placeholder="Notes"></textarea>
<select id="color" aria-label="Colour"><option value="red">Red</option><option value="blue" selected>Blue</option></select>
<div id="composer" contenteditable="true" role="textbox" aria-label="Message"></div>
<button id="archive" disabled>Archive</button>
<button id="hidden" class="hidden">Secret action</button>
<button id="send">Send</button>
<button id="settings">Sender settings</button>
<a href="#next">Next page</a>
<input id="react" type="text" aria-label="React field">
<div id="host"></div>
<div id="blank" tabindex="1"></div>
)HTML" + paragraphs
        + R"HTML(</main>
<script>
  document.getElementById("host").attachShadow({mode: "open"}).innerHTML = '<button id="inner">Shadow button</button>';
  window.clicks = [];
  for (const id of ["send", "settings", "blank"]) {
    document.getElementById(id).addEventListener("click", function() { clicks.push(id); });
  }
  window.events = [];
  const notes = document.getElementById("notes");
  notes.addEventListener("input", function() { events.push("notes:input"); });
  notes.addEventListener("change", function() { events.push("notes:change"); });
  const composer = document.getElementById("composer");
  composer.addEventListener("input", function(event) {
    events.push("composer:input:" + (event.inputType || "") + ":" + (event.data || ""));
  });
  for (const type of ["keydown", "keypress", "keyup"]) {
    composer.addEventListener(type, function(event) { events.push(type + ":" + event.key + ":" + event.code); });
  }
  // A framework that remembers the last value it set itself, and reports a change only when the field
  // holds something else when "input" arrives.
  const react = document.getElementById("react");
  const native = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
  let tracked = react.value;
  Object.defineProperty(react, "value", {
    configurable: true,
    get: function() { return native.get.call(this); },
    set: function(value) { tracked = String(value); native.set.call(this, value); }
  });
  window.reactChanges = [];
  react.addEventListener("input", function() {
    if (react.value !== tracked) { tracked = react.value; reactChanges.push(react.value); }
  });
</script>
</body></html>)HTML";
}

// A missing or non-JSON result records a failure but returns an empty object instead of aborting,
// so the remaining expectations still get checked.
json::Value parsed(const std::map<std::string, std::string>& results, const std::string& name)
{
    const auto it = results.find(name);
    if (it == results.end()) {
        ADD_FAILURE() << "no result " << name;
        return json::Value::object();
    }
    const auto value = json::tryParse(it->second);
    if (!value) {
        ADD_FAILURE() << name << " is not JSON: " << it->second;
        return json::Value::object();
    }
    return *value;
}

// Turns a JSON array of strings into a vector that gtest can compare and print element by element.
// Every entry must be a string.
std::vector<std::string> lines(const json::Value& value)
{
    std::vector<std::string> out;
    for (const auto& line : value) {
        out.push_back(line.get<std::string>());
    }
    return out;
}

} // namespace

TEST(VexoWebPageScripts, DriveARealPage)
{
    if (!VexoBinaryLocator::locate("chromium")) {
        GTEST_SKIP() << "chromium is not installed";
    }
    TestDir dir;
    // `tricky` holds a double quote, a backslash, a newline, a multi-byte character, a closing
    // script tag and a fragment that would set `window.__pwned` if the text were spliced into
    // script unquoted.
    const std::string tricky = "quote \" backslash \\ line\nbreak \xE2\x80\xA8 </script> \"); window.__pwned = 1; (\"";
    // A selector whose second half quotes everything a target could hold; its first half finds the field.
    const std::string trickyTarget = "#notes,\n[data-never=\"\\\"); window.__pwned = 2; (\\\" \\\\ </script> \xE2\x80\xA8\"]";

    // All steps share one page load, and they run in the order added. Refs such as @e7 and @e5
    // resolve against the snapshot numbering that the earlier steps produced.
    BrowserRun run;
    run.step("all", bridge::snapshotScript(60, 400, "all", false));
    run.step("forms", bridge::snapshotScript(60, 400, "forms", false));
    run.step("buttons", bridge::snapshotScript(60, 400, "buttons", false));
    run.step("links", bridge::snapshotScript(60, 400, "links", false));
    // With 0 as the first argument, the test still expects 10 nodes rather than all 11.
    run.step("few", bridge::snapshotScript(0, 400, "all", false));
    // An unfiltered snapshot taken last before the lookups, whose numbering makes @e7 the Send
    // button.
    run.step("again", bridge::snapshotScript(60, 400, "all", false));
    run.step("inspect @e7", bridge::inspectTargetScript("@e7"));
    // `@7`, without the `e`, is expected to resolve to the same element as `@e7`.
    run.step("inspect @7", bridge::inspectTargetScript("@7"));
    run.step("inspect @e99", bridge::inspectTargetScript("@e99"));
    // Text lookup ignores case and surrounding spaces. "SEND" matches Send and not "Sender
    // settings", while "  sender " matches the longer label.
    run.step("inspect text=send", bridge::inspectTargetScript("text=SEND"));
    run.step("inspect text=sender", bridge::inspectTargetScript("text=  sender "));
    run.step("inspect css", bridge::inspectTargetScript("#notes"));
    // An invalid selector and an empty target are expected to come back as not found, not as
    // "THREW".
    run.step("inspect invalid", bridge::inspectTargetScript("[[invalid"));
    run.step("inspect empty", bridge::inspectTargetScript(""));

    run.step("click send", bridge::clickScript("@e7", std::nullopt));
    // "ring after click" is read right after the click, and the 1300 ms wait follows it. So the
    // ring is expected to show its text at once, to have opacity 0 after 1300 ms, and to be gone
    // after another 500 ms.
    run.step("ring after click", "document.getElementById('__vexoAgentHighlightRing').textContent", 1300);
    run.step("ring faded", "document.getElementById('__vexoAgentHighlightRing').style.opacity", 500);
    run.step("ring removed", "String(document.getElementById('__vexoAgentHighlightRing'))");
    // The second argument replaces the ring's label ("AI · Open settings"), while the click result
    // still reports the element's own text.
    run.step("click labelled", bridge::clickScript("text=Sender settings", "Open settings"));
    run.step("ring labelled", "document.getElementById('__vexoAgentHighlightRing').textContent");
    // `#blank` has no text, so both the click result and the ring fall back to the tag name,
    // "div".
    run.step("click blank", bridge::clickScript("#blank", std::nullopt));
    run.step("ring blank", "document.getElementById('__vexoAgentHighlightRing').textContent");
    run.step("click missing", bridge::clickScript("#missing", std::nullopt));
    // Read after all four click attempts. The missing target must not add an entry, so only three
    // ids are expected.
    run.step("clicks", "JSON.stringify(window.clicks)", 1700);

    run.step("fill notes", bridge::fillScript(trickyTarget, tricky, std::nullopt));
    run.step("ring draft", "document.getElementById('__vexoAgentHighlightRing').textContent");
    // Checked character for character against `tricky`, and followed by a check that
    // `window.__pwned` was never defined.
    run.step("notes value", "JSON.stringify(document.getElementById('notes').value)");
    run.step("pwned", "typeof window.__pwned");
    // @e5 is the contenteditable composer in the numbering from the "again" snapshot. "Reply"
    // becomes the ring's label.
    run.step("fill composer", bridge::fillScript("@e5", "Hello there", "Reply"));
    run.step("ring reply", "document.getElementById('__vexoAgentHighlightRing').textContent");
    run.step("composer text", "document.getElementById('composer').textContent");
    // The expected events show keydown, keypress and keyup for Enter arriving at the composer's
    // listeners.
    run.step("press enter", bridge::pressKeyScript("Enter"));
    // Replaces `document.execCommand` with a stub that returns false, so the next fill must take
    // its other path. The expected events show that path still raising an `insertText` input
    // event.
    run.step("no insertText", "document.execCommand = function() { return false; }; 'stubbed'");
    run.step("fill fallback", bridge::fillScript("#composer", "Plain", std::nullopt));
    run.step("composer fallback text", "document.getElementById('composer').textContent");
    // The page's own `value` setter updates `tracked`, so setting `value` normally would make the
    // input handler see no difference. A recorded ["typed"] shows the fill wrote the value without
    // going through that setter.
    run.step("fill react", bridge::fillScript("#react", "typed", std::nullopt));
    run.step("react changes", "JSON.stringify(window.reactChanges)");
    // A button is found but rejected, and the error names its tag.
    run.step("fill button", bridge::fillScript("#send", "x", std::nullopt));
    run.step("events", "JSON.stringify(window.events)", 1700);

    // Both of these ask for a diff. The first compares against "again", taken before the fills
    // changed values. The second follows directly, so nothing has changed since the first.
    run.step("unchanged 1", bridge::snapshotScript(60, 400, "all", true));
    run.step("unchanged 2", bridge::snapshotScript(60, 400, "all", true));
    // Inserting before Send shifts every later ref by one. The diff therefore counts the five old
    // lines from Send to Shadow button as removed, and six lines as added, the new button among
    // them.
    run.step("add button", "const b = document.createElement('button'); b.textContent = 'Fresh button'; "
                           "document.querySelector('main').insertBefore(b, document.getElementById('send')); 'added'");
    run.step("changed", bridge::snapshotScript(60, 400, "all", true));
    // `pushState` changes the address without a reload. The snapshot that follows is a full one
    // even though a diff was asked for.
    run.step("navigate", "history.pushState({}, '', 'second.html'); location.pathname");
    run.step("after navigation", bridge::snapshotScript(60, 400, "all", true));

    run.step("extract", bridge::extractTextScript(500));
    // The direction is expected to be lower-cased in the result, whatever case it was given in
    // ("BOTTOM", "Up").
    run.step("scroll bottom", bridge::scrollScript("BOTTOM", 0));
    run.step("scroll top", bridge::scrollScript("top", 0));
    run.step("scroll down", bridge::scrollScript("down", 10));
    run.step("scroll up", bridge::scrollScript("Up", 10));
    // Removes every editable field, so the last fill exercises the not-found error. Its wording,
    // "Input element not found", differs from the click's "Target not found".
    run.step("remove fields", "document.querySelectorAll('input, textarea, [contenteditable]').forEach(function(e) { e.remove(); }); 'removed'");
    run.step("fill nothing", bridge::fillScript("#nope", "x", std::nullopt));

    const auto results = run.run(dir, formPage());
    ASSERT_FALSE(results.empty());

    // The full snapshot: visible elements of the document and its shadow root, labels, masked password.
    const auto all = parsed(results, "all");
    // The first snapshot has nothing earlier to compare against, so it is not a diff.
    EXPECT_EQ(all.at("ok"), true);
    EXPECT_EQ(all.at("isDiff"), false);
    EXPECT_EQ(all.at("title"), "Compose");
    const std::vector<std::string> expectedAll = {
        R"(@e1 [input:text] "Your name" val="Ada")",
        R"(@e2 [input:password] "Password" val="••••")",
        R"(@e3 [textarea] "Notes")",
        R"(@e4 [select] "Colour" val="blue")",
        R"(@e5 [textbox] "Message")",
        R"(@e6 [button] "Archive" (disabled))",
        R"(@e7 [button] "Send")",
        R"(@e8 [button] "Sender settings")",
        R"(@e9 [a] "Next page")",
        R"(@e10 [input:text] "React field")",
        R"(@e11 [button] "Shadow button")",
    };
    EXPECT_EQ(lines(all.at("elements")), expectedAll);
    EXPECT_EQ(all.at("nodeCount"), 11);
    // Checks every raw result, not just the parsed snapshots, for the fixture's password text.
    for (const auto& [name, text] : results) {
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << name << " shows the password";
    }
    const std::string text = all.at("text");
    // `rfind(…, 0)` tests for a prefix: the page text is expected to begin with the heading.
    EXPECT_EQ(text.rfind("Inbox\n", 0), 0u) << text.substr(0, 80);
    // The sizes are byte counts, and the marker is measured the same way, so this means 400 bytes
    // of page text followed by the truncation marker.
    EXPECT_EQ(text.size(), 400 + std::string("\n…[truncated]").size());
    EXPECT_EQ(text.substr(400), "\n…[truncated]");

    // A filtered snapshot renumbers from @e1. The composer counts as a form field, and the React
    // field becomes @e6.
    EXPECT_EQ(lines(parsed(results, "forms").at("elements")),
              (std::vector<std::string>{R"(@e1 [input:text] "Your name" val="Ada")",
                                        R"(@e2 [input:password] "Password" val="••••")", R"(@e3 [textarea] "Notes")",
                                        R"(@e4 [select] "Colour" val="blue")", R"(@e5 [textbox] "Message")",
                                        R"(@e6 [input:text] "React field")"}));
    EXPECT_EQ(lines(parsed(results, "buttons").at("elements")),
              (std::vector<std::string>{R"(@e1 [button] "Archive" (disabled))", R"(@e2 [button] "Send")",
                                        R"(@e3 [button] "Sender settings")", R"(@e4 [button] "Shadow button")"}));
    EXPECT_EQ(lines(parsed(results, "links").at("elements")), std::vector<std::string>{R"(@e1 [a] "Next page")"});
    EXPECT_EQ(parsed(results, "few").at("nodeCount"), 10) << "at least ten nodes";

    // Lookups against the last full snapshot.
    const auto send = json::parse(R"({"ok":true,"found":true,"tag":"button","label":"Send"})");
    // `@e7` and `@7` both name the Send button in the "again" snapshot.
    EXPECT_EQ(parsed(results, "inspect @e7"), send);
    EXPECT_EQ(parsed(results, "inspect @7"), send);
    EXPECT_EQ(parsed(results, "inspect text=send"), send) << "the exact text wins over a longer one";
    EXPECT_EQ(parsed(results, "inspect text=sender"),
              json::parse(R"({"ok":true,"found":true,"tag":"button","label":"Sender settings"})"));
    // A CSS lookup with no accessible name returns an empty label.
    EXPECT_EQ(parsed(results, "inspect css"), json::parse(R"({"ok":true,"found":true,"tag":"textarea","label":""})"));
    const auto notFound = json::parse(R"({"ok":false,"found":false,"label":""})");
    EXPECT_EQ(parsed(results, "inspect @e99"), notFound);
    EXPECT_EQ(parsed(results, "inspect invalid"), notFound);
    EXPECT_EQ(parsed(results, "inspect empty"), notFound);

    // Clicks and their ring.
    EXPECT_EQ(parsed(results, "click send"), json::parse(R"({"ok":true,"clicked":"Send"})"));
    // "·" separates the fixed "AI" prefix from the clicked element's label.
    EXPECT_EQ(results.at("ring after click"), "AI · Send");
    EXPECT_EQ(results.at("ring faded"), "0");
    EXPECT_EQ(results.at("ring removed"), "null");
    EXPECT_EQ(parsed(results, "click labelled"), json::parse(R"({"ok":true,"clicked":"Sender settings"})"));
    EXPECT_EQ(results.at("ring labelled"), "AI · Open settings");
    EXPECT_EQ(parsed(results, "click blank"), json::parse(R"({"ok":true,"clicked":"div"})"));
    EXPECT_EQ(results.at("ring blank"), "AI · div");
    EXPECT_EQ(parsed(results, "click missing"), json::parse(R"({"ok":false,"error":"Target not found: #missing"})"));
    // The order matches the three successful clicks. The failed `#missing` click adds nothing.
    EXPECT_EQ(results.at("clicks"), R"(["send","settings","blank"])");

    // Fills: quoted texts arrive literally and run nothing.
    EXPECT_EQ(parsed(results, "fill notes"),
              (json::Value{{"ok", true}, {"mode", "textarea"}, {"length", tricky.size() - 2}}));
    // A fill with no label is expected to show "Draft" on the ring.
    EXPECT_EQ(results.at("ring draft"), "AI · Draft");
    // `tricky.size() - 2` in the expected fill result compares a byte count with the length the
    // script reports. The two differ by 2 for this text, because of its multi-byte character.
    EXPECT_EQ(json::parse(results.at("notes value")).get<std::string>(), tricky);
    EXPECT_EQ(results.at("pwned"), "undefined");
    // 11 is the length of "Hello there".
    EXPECT_EQ(parsed(results, "fill composer"), json::parse(R"({"ok":true,"mode":"contenteditable","length":11})"));
    EXPECT_EQ(results.at("ring reply"), "AI · Reply");
    EXPECT_EQ(results.at("composer text"), "Hello there");
    EXPECT_EQ(parsed(results, "press enter"), json::parse(R"({"ok":true,"key":"Enter"})"));
    EXPECT_EQ(parsed(results, "fill fallback"), json::parse(R"({"ok":true,"mode":"contenteditable","length":5})"));
    EXPECT_EQ(results.at("composer fallback text"), "Plain");
    EXPECT_EQ(parsed(results, "fill react"), json::parse(R"({"ok":true,"mode":"input","length":5})"));
    EXPECT_EQ(results.at("react changes"), R"(["typed"])") << "the framework saw the change";
    EXPECT_EQ(parsed(results, "fill button"),
              json::parse(R"J({"ok":false,"error":"Target is not an editable field (button)"})J"));
    // The notes fill raised both input and change, and each composer fill raised exactly one
    // `insertText` input event.
    const auto events = json::parse(results.at("events"));
    const std::vector<std::string> expectedEvents = {
        "notes:input", "notes:change", "composer:input:insertText:Hello there", "keydown:Enter:Enter",
        "keypress:Enter:Enter", "keyup:Enter:Enter", "composer:input:insertText:Plain"};
    EXPECT_EQ(lines(events), expectedEvents);

    // Differences against the last snapshot of the same address only.
    const auto afterFills = parsed(results, "unchanged 1");
    // Diffs are compared with the last snapshot of this address, "again", which was taken before
    // the fills.
    EXPECT_EQ(afterFills.at("isDiff"), true);
    EXPECT_EQ(afterFills.at("unchanged"), false) << "the fills changed values since the last snapshot";
    const auto unchanged = parsed(results, "unchanged 2");
    EXPECT_EQ(unchanged.at("unchanged"), true);
    // The compact form is the header with title and URL, then one line stating that nothing
    // changed.
    EXPECT_EQ(bridge::formatCompactSnapshot(results.at("unchanged 2")),
              "PAGE (DIFF · UNCHANGED): Compose | " + unchanged.at("url").get<std::string>()
                  + "\nNo changes since previous snapshot.");
    const auto changed = parsed(results, "changed");
    EXPECT_EQ(changed.at("unchanged"), false);
    EXPECT_EQ(lines(changed.at("addedElements")),
              (std::vector<std::string>{R"(@e7 [button] "Fresh button")", R"(@e8 [button] "Send")",
                                        R"(@e9 [button] "Sender settings")", R"(@e10 [a] "Next page")",
                                        R"(@e11 [input:text] "React field" val="typed")", R"(@e12 [button] "Shadow button")"}));
    // See the insertion step: five old lines, from Send to Shadow button, no longer match after
    // the shift.
    EXPECT_EQ(changed.at("removedCount"), 5);
    EXPECT_NE(changed.at("addedText").get<std::string>().find("Fresh button"), std::string::npos);
    EXPECT_EQ(results.at("navigate"), "/second.html");
    const auto navigated = parsed(results, "after navigation");
    // The path changed, so there is no earlier snapshot of this address to diff against.
    EXPECT_EQ(navigated.at("isDiff"), false);
    EXPECT_NE(navigated.at("url").get<std::string>().find("second.html"), std::string::npos);

    const auto extract = parsed(results, "extract");
    const std::string extracted = extract.at("text");
    EXPECT_EQ(extracted.size(), 500u);
    // 58 is the length of "Paragraph 40: the quick brown fox jumps over the lazy dog.": 14
    // characters for the prefix and 44 for the sentence.
    EXPECT_EQ(extracted.substr(extracted.size() - 58), "Paragraph 40: the quick brown fox jumps over the lazy dog.");

    EXPECT_EQ(parsed(results, "scroll bottom"), json::parse(R"({"ok":true,"direction":"bottom","progressPercent":100})"));
    EXPECT_EQ(parsed(results, "scroll top"), json::parse(R"({"ok":true,"direction":"top","progressPercent":0})"));
    const auto down = parsed(results, "scroll down");
    EXPECT_EQ(down.at("direction"), "down");
    // Scrolling down by 10 from the top only has to move off 0. Scrolling up by 10 is then
    // expected to return to 0.
    EXPECT_GT(down.at("progressPercent").get<int>(), 0);
    EXPECT_EQ(parsed(results, "scroll up"), json::parse(R"({"ok":true,"direction":"up","progressPercent":0})"));
    EXPECT_EQ(parsed(results, "fill nothing"), json::parse(R"({"ok":false,"error":"Input element not found: #nope"})"));
}
