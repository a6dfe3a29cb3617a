// The recursive name search's query language: a raw query compiled once per search, then tested against
// every entry the search meets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CompiledSearchQuery {
public:
    // A case-insensitive regular expression in ICU syntax, compiled once and shared read-only by all workers.
    class Pattern {
    public:
        // Nothing when the expression does not compile. `asciiWildcard` is the typed wildcard term a glob was
        // built from, when it is plain ASCII: such a term is matched without the regular-expression engine
        // whenever the name is plain ASCII too.
        static std::shared_ptr<const Pattern> compile(std::string_view source,
                                                      std::optional<std::string> asciiWildcard = std::nullopt);
        ~Pattern();
        Pattern(const Pattern&) = delete;
        Pattern& operator=(const Pattern&) = delete;

        // The expression as compiled.
        const std::string& source() const;

        struct Impl;
        const Impl& impl() const { return *impl_; }

    private:
        explicit Pattern(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> impl_;
    };

    struct TokenKind {
        enum class Case : std::uint8_t {
            ext,
            tag,
            greaterThan,
            lessThan,
            glob,
            pathSubstring,
            nameSubstring,
            onlyFolders,
            onlyFiles,
        };
        Case kind;
        std::string text;                       // ext, tag, pathSubstring, nameSubstring: lower-cased
        std::int64_t byteCount = 0;             // greaterThan, lessThan
        std::shared_ptr<const Pattern> pattern; // glob
    };

    // What the search knows of one entry when it tests it.
    struct EntryFacts {
        std::string_view name;      // as stored on disk
        std::string_view path;      // full path
        std::string_view extension; // lower-cased; empty for folders and names without one
        std::int64_t logicalSize = 0;
        bool countsAsFolder = false; // a directory, except an opaque package that is not descended into
    };

    // Per-thread matching state (regular-expression matchers, scratch texts); each worker keeps its own.
    class EntryTester {
    public:
        explicit EntryTester(const CompiledSearchQuery& query);
        ~EntryTester();
        EntryTester(const EntryTester&) = delete;
        EntryTester& operator=(const EntryTester&) = delete;

        // The entry test without the tag test, which needs the row's metadata (see matchesTagsAndKind).
        bool matches(const EntryFacts& facts);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // Never fails: unusable terms are dropped or read as another kind, and a slash pattern that does not
    // compile leaves regex() absent.
    explicit CompiledSearchQuery(std::string_view rawQuery);

    // Present only for the slash form.
    const std::shared_ptr<const Pattern>& regex() const { return regex_; }
    const std::vector<TokenKind>& tokens() const { return tokens_; }
    const std::vector<std::string>& tagTokens() const { return tagTokens_; }
    bool explicitlyTargetsDotfile() const { return explicitlyTargetsDotfile_; }
    bool needsEnrichedCheck() const { return !tagTokens_.empty(); }
    // Whether a size term is present, so the search reads file sizes while listing a folder.
    bool hasSizeTerms() const { return hasSizeTerms_; }

    // Every tag term is contained in the lower-cased form of at least one of the tags; the kind takes part in
    // no decision. True when there is no tag term.
    bool matchesTagsAndKind(const std::vector<std::string>& tags, const std::string& kindDescription) const;

    // The entry test with a throw-away tester; a worker keeps one EntryTester instead.
    bool matches(const EntryFacts& facts) const;

private:
    std::shared_ptr<const Pattern> regex_;
    std::vector<TokenKind> tokens_;
    std::vector<std::string> tagTokens_;
    bool explicitlyTargetsDotfile_ = false;
    bool hasSizeTerms_ = false;
};
