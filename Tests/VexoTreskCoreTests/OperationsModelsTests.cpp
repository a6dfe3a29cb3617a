/*
 * Exercises the value types behind transfer operations. It covers conflict policies and job kinds
 * with their exact raw strings and JSON forms, and conflict items with their newer and larger
 * rules. It also covers job snapshots and their progress fraction, undo actions and their
 * localized menu text, clipboard state with its normalized path set, and the cancellation token
 * across threads. Labels are looked up in the chosen language each time they are read, and a
 * LabelOverrides object supplies translations while it is alive. A name that is not valid UTF-8 is
 * passed through several types to show its bytes survive unchanged.
 */
#include <atomic>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LabelOverrides.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoTreskCore/Models/OperationsModels.h"
#include "VexoTreskCore/Models/TransferCancellationToken.h"

namespace {

namespace json = vexo::json;
using vexo::Date;

// A name that is not UTF-8 (Latin-1 "é", a lone continuation byte).
const std::string kLatin1Name = "caf\xE9\x80.txt";

// Builds a conflict with fixed name and paths, so tests vary only the dates, the directory flag
// and the sizes.
TransferConflictItem clash(std::optional<Date> source, std::optional<Date> destination, bool isDirectory = false,
                           std::int64_t sourceSize = 10, std::int64_t destinationSize = 10)
{
    return TransferConflictItem("a.txt", "/src/a.txt", "/dst/a.txt", isDirectory, sourceSize, destinationSize, source,
                                destination);
}

// Builds a running copy job with a fresh uuid and fixed other fields, so only the four progress
// counters vary.
TransferJobSnapshot snapshot(std::int64_t totalItems, std::int64_t completedItems, std::int64_t totalBytes,
                             std::int64_t completedBytes)
{
    return TransferJobSnapshot(vexo::uuid::make(), TransferJobKind::copy, "Copy", totalItems, completedItems,
                               totalBytes, completedBytes, "", 0.0, false, TransferJobStatus::running(),
                               Date{700000000.0});
}

} // namespace

TEST(ConflictPolicy, RawValuesOrderAndJson)
{
    EXPECT_EQ(allCases<ConflictPolicy>(), (std::vector<ConflictPolicy>{ConflictPolicy::keepBoth,
                                                                        ConflictPolicy::overwrite,
                                                                        ConflictPolicy::overwriteIfNewer,
                                                                        ConflictPolicy::skip}));
    // Each policy must round-trip through its raw string and through JSON text, and its id must
    // equal its raw value.
    for (ConflictPolicy policy : allCases<ConflictPolicy>()) {
        EXPECT_EQ(id(policy), rawValue(policy));
        EXPECT_EQ(fromRawValue<ConflictPolicy>(rawValue(policy)), policy);
        EXPECT_EQ(enumFromJson<ConflictPolicy>(json::parse(json::compact(enumToJson(policy)))), policy);
    }
    EXPECT_EQ(json::compact(enumToJson(ConflictPolicy::overwriteIfNewer)), "\"overwriteIfNewer\"");
    EXPECT_EQ(enumFromJson<ConflictPolicy>(json::parse("\"overwriteIfNewer\"")), ConflictPolicy::overwriteIfNewer);

    // Raw values match only exactly. Wrong case, a leading or trailing space, a trailing newline
    // or an empty string give no value from fromRawValue and a TypeError from enumFromJson.
    for (const char* wrong : {"replace", "KeepBoth", "keepboth", " skip", "skip ", "", "overwriteIfNewer\n"}) {
        EXPECT_FALSE(fromRawValue<ConflictPolicy>(wrong).has_value()) << wrong;
        EXPECT_THROW(enumFromJson<ConflictPolicy>(json::Value(wrong)), json::TypeError) << wrong;
    }
    // A JSON value that is not a string is rejected with TypeError rather than coerced, even an
    // array or object holding a valid name.
    for (const char* notAString : {"1", "true", "null", "[\"skip\"]", "{\"skip\":true}"}) {
        EXPECT_THROW(enumFromJson<ConflictPolicy>(json::parse(notAString)), json::TypeError) << notAString;
    }
}

TEST(ConflictPolicy, LabelsAreLookedUpWhenRead)
{
    EXPECT_EQ(label(ConflictPolicy::keepBoth, VexoLanguage::en), "Keep Both (Auto-Suffix)");
    EXPECT_EQ(label(ConflictPolicy::keepBoth, VexoLanguage::tr), "İkisini de Koru (Oto-Ek)");
    EXPECT_EQ(label(ConflictPolicy::skip, VexoLanguage::tr), "Mevcutları Atla");
    {
        // The override maps the English label to German text, and it applies only while this
        // object lives, inside the block.
        LabelOverrides overrides({{"Replace Only if Newer", "Nur wenn neuer"}});
        EXPECT_EQ(label(ConflictPolicy::overwriteIfNewer, VexoLanguage::de), "Nur wenn neuer");
    }
    EXPECT_EQ(label(ConflictPolicy::overwriteIfNewer, VexoLanguage::en), "Replace Only if Newer");
}

TEST(TransferConflictItem, NewerNeedsMoreThanOneSecond)
{
    const Date existing{600000000.0};
    struct Case {
        const char* what;
        std::optional<Date> source;
        std::optional<Date> destination;
        bool sourceNewer;
        bool destinationNewer;
    };
    // A date counts as newer only when it is more than one second ahead: exactly 1.0 s is a tie,
    // while 1.5 s wins. A negative offset puts the source behind, so the destination becomes
    // newer. A missing date on either side makes neither side newer.
    const Case cases[] = {
        {"same time", existing, existing, false, false},
        {"source 0.5 s later", existing.addingSeconds(0.5), existing, false, false},
        {"source exactly 1 s later", existing.addingSeconds(1.0), existing, false, false},
        {"source 1.5 s later", existing.addingSeconds(1.5), existing, true, false},
        {"destination exactly 1 s later", existing.addingSeconds(-1.0), existing, false, false},
        {"destination 1.5 s later", existing.addingSeconds(-1.5), existing, false, true},
        {"destination a day later", existing.addingSeconds(-86400), existing, false, true},
        {"no source date", std::nullopt, existing, false, false},
        {"no destination date", existing.addingSeconds(5), std::nullopt, false, false},
        {"no dates", std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        const TransferConflictItem item = clash(c.source, c.destination);
        EXPECT_EQ(item.isSourceNewer(), c.sourceNewer) << c.what;
        EXPECT_EQ(item.isDestinationNewer(), c.destinationNewer) << c.what;
    }
}

TEST(TransferConflictItem, SourceLargerOnlyForFiles)
{
    struct Case {
        bool isDirectory;
        std::int64_t sourceSize;
        std::int64_t destinationSize;
        bool larger;
    };
    // Larger holds only for non-directories and follows signed order. So 0 beats -1 and -1 does
    // not beat 0, and the extreme pair INT64_MAX against INT64_MIN expects true, as a plain signed
    // comparison gives.
    const Case cases[] = {
        {false, 11, 10, true},  {false, 10, 10, false},      {false, 9, 10, false},
        {true, 5000, 0, false}, {false, 0, -1, true},        {false, -1, 0, false},
        {false, INT64_MAX, INT64_MIN, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clash(std::nullopt, std::nullopt, c.isDirectory, c.sourceSize, c.destinationSize).isSourceLarger(),
                  c.larger)
            << c.isDirectory << " " << c.sourceSize << " vs " << c.destinationSize;
    }
}

TEST(TransferConflictItem, IdentityIsTheExistingItemsPathAndBytesSurvive)
{
    // Both items share the destination path as their id, yet they compare unequal because equality
    // also looks at their other fields.
    const std::string destination = "/dst/" + kLatin1Name;
    const TransferConflictItem first(kLatin1Name, "/src/" + kLatin1Name, destination, false, 1, 2, std::nullopt,
                                     Date{5.0});
    const TransferConflictItem second("other", "/elsewhere/other", destination, true, 0, 0, std::nullopt,
                                      std::nullopt);
    EXPECT_EQ(first.id(), destination);
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.name(), kLatin1Name);
    EXPECT_EQ(first.sourceURL(), "/src/" + kLatin1Name);
    EXPECT_EQ(first.destinationModifiedAt(), Date{5.0});

    // Items that differ only in source date compare unequal, so dates take part in equality.
    TransferConflictItem copy = first;
    EXPECT_EQ(copy, first);
    EXPECT_NE(clash(Date{1.0}, std::nullopt), clash(Date{2.0}, std::nullopt));
}

TEST(TransferJobSnapshot, ProgressFraction)
{
    struct Case {
        const char* what;
        std::int64_t totalItems, completedItems, totalBytes, completedBytes;
        double expected;
    };
    // Bytes decide when totalBytes is positive; otherwise items decide, and no positive total
    // gives 0. The result is clamped to zero through one, so totalBytes 1 with completedBytes 0
    // gives 0 even though every item is done. In the huge case, INT64_MAX and INT64_MAX / 2 become
    // 2^63 and 2^62 as doubles, whose ratio is exactly 0.5.
    const Case cases[] = {
        {"bytes win over items", 4, 3, 1000, 250, 0.25},
        {"items when no byte total", 4, 1, 0, 0, 0.25},
        {"items when byte total negative", 2, 1, -1, 0, 0.5},
        {"no totals", 0, 0, 0, 0, 0.0},
        {"no totals with progress", 0, 7, 0, 500, 0.0},
        {"bytes overshoot", 1, 1, 1000, 1500, 1.0},
        {"items overshoot", 2, 5, 0, 0, 1.0},
        {"byte total of one wins even at zero", 4, 4, 1, 0, 0.0},
        {"negative completed bytes", 1, 1, 100, -50, 0.0},
        {"negative completed items", 3, -1, 0, 0, 0.0},
        {"done", 3, 3, 300, 300, 1.0},
        {"huge totals", 1, 0, INT64_MAX, INT64_MAX / 2, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(snapshot(c.totalItems, c.completedItems, c.totalBytes, c.completedBytes).progressFraction(),
                         c.expected)
            << c.what;
    }
}

TEST(TransferJobSnapshot, ProgressMembersChangeInPlace)
{
    const std::string id = vexo::uuid::make();
    TransferJobSnapshot job(id, TransferJobKind::move, "Move 2 items", 2, 0, 0, 0, "", 0.0, false,
                            TransferJobStatus::queued(), Date{1.0});
    // The copy taken before the setters shows that they change the job itself. Id, kind, title,
    // total items and start date keep their constructed values.
    const TransferJobSnapshot original = job;
    job.setCompletedItems(1);
    job.setTotalBytes(400);
    job.setCompletedBytes(100);
    job.setCurrentItemName(kLatin1Name);
    job.setBytesPerSecond(2.5e6);
    job.setUsedAPFSClone(true);
    job.setStatus(TransferJobStatus::failed("a.txt: No space left on device"));

    EXPECT_NE(job, original);
    EXPECT_EQ(job.id(), id);
    EXPECT_EQ(job.kind(), TransferJobKind::move);
    EXPECT_EQ(job.title(), "Move 2 items");
    EXPECT_EQ(job.totalItems(), 2);
    EXPECT_EQ(job.startedAt(), Date{1.0});
    EXPECT_EQ(job.currentItemName(), kLatin1Name);
    // Bytes decide here: 100 of 400 gives 0.25, though one of two items would give 0.5.
    EXPECT_DOUBLE_EQ(job.progressFraction(), 0.25);
    EXPECT_EQ(job.status().state(), TransferJobStatus::State::failed);
    EXPECT_EQ(job.status().failureMessage(), "a.txt: No space left on device");

    // A snapshot built directly with the final values equals the mutated one, so the setters leave
    // no other difference behind.
    const TransferJobSnapshot same(id, TransferJobKind::move, "Move 2 items", 2, 1, 400, 100, kLatin1Name, 2.5e6,
                                   true, TransferJobStatus::failed("a.txt: No space left on device"), Date{1.0});
    EXPECT_EQ(job, same);
}

TEST(TransferJobKind, ExactRawValues)
{
    // Job kind raw values are lower case and matched exactly, with no case folding or trimming.
    EXPECT_EQ(fromRawValue<TransferJobKind>("compress"), TransferJobKind::compress);
    EXPECT_EQ(rawValue(TransferJobKind::trash), "trash");
    for (const char* wrong : {"Copy", "MOVE", "", "copy "}) {
        EXPECT_FALSE(fromRawValue<TransferJobKind>(wrong).has_value()) << wrong;
    }
}

TEST(TransferJobStatus, EqualityComparesCaseAndMessage)
{
    using S = TransferJobStatus;
    struct Case {
        S left;
        S right;
        bool equal;
    };
    // Two statuses are equal only with the same state and, for failures, the same message byte for
    // byte. An empty failure message still differs from completed.
    const Case cases[] = {
        {S::failed("disk full"), S::failed("disk full"), true},
        {S::failed("disk full"), S::failed("Disk full"), false},
        {S::failed(""), S::failed(""), true},
        {S::failed(""), S::completed(), false},
        {S::queued(), S::running(), false},
        {S::cancelled(), S::cancelled(), true},
        {S::completed(), S::cancelled(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.left.failureMessage() << " / " << c.right.failureMessage();
    }
    // A status that is not a failure, such as running, reports an empty failure message.
    EXPECT_TRUE(S::running().failureMessage().empty());
}

TEST(UndoableFileAction, MenuDescriptions)
{
    const URLPair pair{"/a/x", "/b/x"};
    struct Case {
        UndoableFileAction action;
        const char* english;
        const char* turkish;
    };
    // The count is the number of pairs or URLs the action holds, from zero up to large lists. That
    // number is written into the text in both languages.
    const Case cases[] = {
        {UndoableFileAction::moved({pair, pair, pair}), "Move 3 item(s)", "3 öğeyi taşıma"},
        {UndoableFileAction::copied({"/b/x", "/b/y"}), "Copy 2 item(s)", "2 öğeyi kopyalama"},
        {UndoableFileAction::renamed({pair}), "Rename 1 item(s)", "1 öğeyi yeniden adlandırma"},
        {UndoableFileAction::created({}), "Create 0 item(s)", "0 öğe oluşturma"},
        {UndoableFileAction::trashed({pair}), "Trash 1 item(s)", "1 öğeyi Çöp'e taşıma"},
        {UndoableFileAction::copied(std::vector<std::string>(12345, "/c")), "Copy 12345 item(s)",
         "12345 öğeyi kopyalama"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action.description(VexoLanguage::en), c.english);
        EXPECT_EQ(c.action.description(VexoLanguage::tr), c.turkish);
    }
    // The number is part of the looked-up text, so a pack translates only the exact text it lists.
    LabelOverrides overrides({{"Move 3 item(s)", "3 Objekte verschieben"}});
    // Only the exact text "Move 3 item(s)" is overridden. A one-item move gets whatever vexoText
    // returns for its own text in German.
    EXPECT_EQ(cases[0].action.description(VexoLanguage::de), "3 Objekte verschieben");
    EXPECT_EQ(UndoableFileAction::moved({pair}).description(VexoLanguage::de),
              vexoText("Move 1 item(s)", "", VexoLanguage::de));
}

TEST(UndoableFileAction, EqualityNeedsSameCaseAndLists)
{
    // Equal lists in another order, or the same list under a different case, give unequal actions.
    const std::vector<URLPair> pairs{{"/a/x", "/b/x"}, {"/a/" + kLatin1Name, "/b/" + kLatin1Name}};
    const std::vector<URLPair> reversed{pairs[1], pairs[0]};
    EXPECT_EQ(UndoableFileAction::moved(pairs), UndoableFileAction::moved(pairs));
    EXPECT_NE(UndoableFileAction::moved(pairs), UndoableFileAction::renamed(pairs));
    EXPECT_NE(UndoableFileAction::moved(pairs), UndoableFileAction::trashed(pairs));
    EXPECT_NE(UndoableFileAction::moved(pairs), UndoableFileAction::moved(reversed));
    EXPECT_NE(UndoableFileAction::copied({"/x"}), UndoableFileAction::created({"/x"}));
    EXPECT_NE(UndoableFileAction::copied({}), UndoableFileAction::moved({}));
    EXPECT_EQ(UndoableFileAction::created({}), UndoableFileAction::created({}));

    const UndoableFileAction trashed = UndoableFileAction::trashed(pairs);
    EXPECT_EQ(trashed.kind(), UndoableFileAction::Kind::trashed);
    EXPECT_EQ(trashed.pairs(), pairs);
    // An action built from pairs holds no URL list, and itemCount counts its pairs.
    EXPECT_TRUE(trashed.urls().empty());
    EXPECT_EQ(trashed.itemCount(), 2u);
}

TEST(ClipboardMode, RawValuesAndJson)
{
    EXPECT_EQ(allCases<ClipboardMode>(), (std::vector<ClipboardMode>{ClipboardMode::copy, ClipboardMode::cut}));
    EXPECT_EQ(enumFromJson<ClipboardMode>(json::parse("\"cut\"")), ClipboardMode::cut);
    EXPECT_EQ(json::compact(enumToJson(ClipboardMode::copy)), "\"copy\"");
    // Each wrong input is valid JSON, so the TypeError comes from the enum mapping, not from the
    // parser.
    for (const char* wrong : {"\"Cut\"", "\"paste\"", "\"\"", "0", "false", "null"}) {
        EXPECT_THROW(enumFromJson<ClipboardMode>(json::parse(wrong)), json::TypeError) << wrong;
    }
}

TEST(FileClipboardState, PathSetStandardizesAndCollapses)
{
    const std::string cwd = std::filesystem::current_path().native();
    struct Case {
        std::vector<std::string> urls;
        std::set<std::string> expected;
    };
    // pathSet resolves . and .. lexically and merges repeated and trailing slashes. A .. at the
    // root stays at the root, and names such as ..b and ... are kept as they are. A relative path
    // is joined to the working directory, with a root working directory giving /file rather than
    // //file. Equal results collapse into one set entry.
    const Case cases[] = {
        {{"/tmp/a/../b", "/tmp/b"}, {"/tmp/b"}},
        {{"/tmp/./c/", "//tmp//c"}, {"/tmp/c"}},
        {{"/..", "/"}, {"/"}},
        {{"/a/b/../../../x"}, {"/x"}},
        {{"/a/..b/...", "/a/.hidden"}, {"/a/..b/...", "/a/.hidden"}},
        {{"/d/" + kLatin1Name + "/../" + kLatin1Name}, {"/d/" + kLatin1Name}},
        {{"rel/../file"}, {cwd == "/" ? "/file" : cwd + "/file"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const FileClipboardState state{ClipboardMode::cut, c.urls, Date{3.0}};
        EXPECT_EQ(state.pathSet(), c.expected) << (c.urls.empty() ? "(none)" : c.urls.front());
        EXPECT_EQ(state.urls, c.urls) << "the URLs themselves stay as given";
    }
}

TEST(FileClipboardState, Equality)
{
    const FileClipboardState state{ClipboardMode::copy, {"/a", "/b"}, Date{10.0}};
    EXPECT_EQ(state, (FileClipboardState{ClipboardMode::copy, {"/a", "/b"}, Date{10.0}}));
    EXPECT_NE(state, (FileClipboardState{ClipboardMode::cut, {"/a", "/b"}, Date{10.0}}));
    // URL order and the exact date both count for equality, unlike pathSet, which is a set.
    EXPECT_NE(state, (FileClipboardState{ClipboardMode::copy, {"/b", "/a"}, Date{10.0}}));
    EXPECT_NE(state, (FileClipboardState{ClipboardMode::copy, {"/a", "/b"}, Date{10.5}}));
}

TEST(TransferCancellationToken, StaysCancelledOnceCancelled)
{
    TransferCancellationToken token;
    EXPECT_FALSE(token.isCancelled());
    // A second cancel keeps the token cancelled, so cancellation never resets.
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
}

TEST(TransferCancellationToken, CancelFromAnotherThreadReachesThePoller)
{
    TransferCancellationToken token;
    // The canceller starts only after the poller is running, so the cancel must reach a thread
    // already spinning on isCancelled. The test ends only once that thread sees it.
    std::atomic<bool> pollerStarted = false;
    std::thread poller([&] {
        pollerStarted = true;
        while (!token.isCancelled()) {
            std::this_thread::yield();
        }
    });
    while (!pollerStarted) {
        std::this_thread::yield();
    }
    std::thread canceller([&] { token.cancel(); });
    canceller.join();
    poller.join();
    EXPECT_TRUE(token.isCancelled());
}
