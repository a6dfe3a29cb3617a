// The visible form of names: nothing a name holds can make it pass for another name when shown.
#include <gtest/gtest.h>

#include <string>

#include "VexoKit/Platform/DisplayName.h"

namespace {

struct Case {
    const char* name;
    const char* shown;
};

const Case kCases[] = {
    {"report.txt", "report.txt"},
    {"Çay ve şeker.md", "Çay ve şeker.md"},
    {"a b", "a b"},
    // Control characters as the command line prints them.
    {"new\nline.txt", "new\\nline.txt"},
    {"tab\there\r", "tab\\there\\r"},
    {"\x1b[31mred", "\\x1b[31mred"},
    {"bell\x07" "del\x7f", "bell\\x07del\\x7f"},
    {"c1\xc2\x85" "csi\xc2\x9b", "c1\\u0085csi\\u009b"},
    // Direction controls steer nothing and show.
    {"invoice\xe2\x80\xaetxt.exe", "invoice\\u202etxt.exe"},
    {"a\xe2\x81\xa7" "b\xe2\x81\xa9", "a\\u2067b\\u2069"},
    {"x\xe2\x80\x8fy\xd8\x9c", "x\\u200fy\\u061c"},
    // Invisible characters show; the joiners of emoji and scripts stay.
    {"zero\xe2\x80\x8bwidth", "zero\\u200bwidth"},
    {"\xef\xbb\xbf" "bom", "\\ufeffbom"},
    {"soft\xc2\xad" "hyphen", "soft\\u00adhyphen"},
    {"family \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9", "family \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9"},
    // Blanks at either end show; inner ones stay blanks.
    {" lead", "\xe2\x90\xa3lead"},
    {"trail  ", "trail\xe2\x90\xa3\xe2\x90\xa3"},
    {"\xc2\xa0nbsp", "\\u00a0nbsp"},
    {"   ", "\xe2\x90\xa3\xe2\x90\xa3\xe2\x90\xa3"},
    // Bytes that are not UTF-8.
    {"bad\xff\xfe", "bad\\xff\\xfe"},
    {"cut\xe2\x80", "cut\\xe2\\x80"},
    {"", ""},
};

} // namespace

TEST(DisplayName, ShowsEveryNameSoThatNoneCanPassForAnother)
{
    for (const Case& each : kCases) {
        EXPECT_EQ(vexo::displayname::visible(each.name), each.shown) << each.name;
        EXPECT_EQ(vexo::displayname::needsEscapes(each.name), std::string(each.name) != each.shown) << each.name;
    }
    // Names that look the same as plain text differ when shown.
    EXPECT_NE(vexo::displayname::visible("new\nline.txt"), vexo::displayname::visible("new line.txt"));
    EXPECT_NE(vexo::displayname::visible("a\xe2\x80\x8b" "b"), vexo::displayname::visible("ab"));
    EXPECT_NE(vexo::displayname::visible("name "), vexo::displayname::visible("name"));
}
