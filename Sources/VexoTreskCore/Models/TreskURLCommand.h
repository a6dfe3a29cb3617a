// The commands that other programs send as vexotresk:// URLs, and the parser that turns a URL into one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "VexoTreskCore/Models/BrowsingEnums.h"

// URLs are paths kept as bytes, absolute and standardized by the parser.
class TreskURLCommand {
public:
    struct Open {
        std::string url;
        friend bool operator==(const Open&, const Open&) = default;
    };
    struct Reveal {
        std::string url;
        friend bool operator==(const Reveal&, const Reveal&) = default;
    };
    struct Dual {
        std::string left;
        std::string right;
        friend bool operator==(const Dual&, const Dual&) = default;
    };
    struct Diff {
        std::string left;
        std::string right;
        friend bool operator==(const Diff&, const Diff&) = default;
    };
    struct BatchRename {
        std::string url;
        friend bool operator==(const BatchRename&, const BatchRename&) = default;
    };
    struct SmartGroup {
        SmartGroupKind kind;
        friend bool operator==(const SmartGroup&, const SmartGroup&) = default;
    };
    using Value = std::variant<Open, Reveal, Dual, Diff, BatchRename, SmartGroup>;

    explicit TreskURLCommand(Value value) : value_(std::move(value)) {}

    static TreskURLCommand open(std::string url) { return TreskURLCommand(Open{std::move(url)}); }
    static TreskURLCommand reveal(std::string url) { return TreskURLCommand(Reveal{std::move(url)}); }
    static TreskURLCommand dual(std::string left, std::string right)
    {
        return TreskURLCommand(Dual{std::move(left), std::move(right)});
    }
    static TreskURLCommand diff(std::string left, std::string right)
    {
        return TreskURLCommand(Diff{std::move(left), std::move(right)});
    }
    static TreskURLCommand batchRename(std::string url) { return TreskURLCommand(BatchRename{std::move(url)}); }
    static TreskURLCommand smartGroup(SmartGroupKind kind) { return TreskURLCommand(SmartGroup{kind}); }

    const Value& value() const { return value_; }
    template <typename Alternative>
    const Alternative* getIf() const
    {
        return std::get_if<Alternative>(&value_);
    }

    // The command of a vexotresk:// URL (scheme, host and item names in any letter case; no host means
    // open), or nothing for any URL that does not name one completely. Paths are percent-decoded ("+" stays
    // "+"), tilde-expanded, made absolute against the current folder and standardized; they need not exist.
    // URLs come from any program, so a URL that repeats an item name, holds a malformed "%" escape or a raw
    // control character, or whose items decode to a NUL byte gives nothing as well (an escaped line feed
    // is kept: Linux file names may hold one). Never throws.
    static std::optional<TreskURLCommand> parse(std::string_view url);

    friend bool operator==(const TreskURLCommand&, const TreskURLCommand&) = default;

private:
    Value value_;
};
