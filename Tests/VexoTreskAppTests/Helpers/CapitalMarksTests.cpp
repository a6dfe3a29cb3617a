// Small upper-case headings keep the marks over their capitals: "ÖNİZLEME" is drawn otherwise than "ONIZLEME"
// (were the marks cut off by the label's rectangle, the two pictures would be the same).
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarView.h"
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

namespace vexo::app {
namespace {

QImage headingPicture(QLabel& label)
{
    // The label is first resized to its size hint, so the picture covers exactly the rectangle the
    // heading asks for; anything drawn outside that rectangle is missing from the picture.
    label.resize(label.sizeHint());
    return test::renderWindowPart(label);
}

TEST(CapitalMarks, SmallHeadingsKeepTheMarksOverTheirCapitalsInTurkish)
{
    // Each entry is one place that builds a small upper-case heading, so every kind of heading is
    // checked against every word below.
    const struct {
        const char* where;
        std::function<QLabel*(const QString&)> make;
    } headings[] = {
        {"inspector card", [](const QString& text) { return FileInspectorPanelView::sectionTitle(text); }},
        {"sidebar section", [](const QString& text) { return TreskSidebarView::sectionHeader(text); }},
        {"properties card",
         [](const QString& text) {
             // Built the way the properties card builds its labels here: ten-point bold in the
             // muted text colour.
             return propertiesLabel(text, vexoSystemFont(10, QFont::Bold), VexoGlassTokens::textMuted());
         }},
    };
    const std::pair<const char*, const char*> words[] = {
        {"ÖNİZLEME", "ONIZLEME"}, {"ÜST VERİ", "UST VERI"}, {"POSIX İZİNLERİ", "POSIX IZINLERI"},
        {"ÖZNİTELİKLER", "OZNITELIKLER"}};
    for (const auto& heading : headings) {
        // Each marked word is paired with the same letters without marks, so the two pictures can
        // differ only where the marks are drawn.
        for (const auto& [marked, bare] : words) {
            SCOPED_TRACE(std::string(heading.where) + ": " + marked);
            std::unique_ptr<QLabel> withMarks(heading.make(QString::fromUtf8(marked)));
            std::unique_ptr<QLabel> without(heading.make(QString::fromUtf8(bare)));
            const QImage markedPicture = headingPicture(*withMarks);
            const QImage barePicture = headingPicture(*without);
            // The sizes must match first; with different rectangles the inequality below would
            // pass for a reason other than the marks.
            ASSERT_EQ(markedPicture.size(), barePicture.size());
            // Equal pictures mean nothing of the marks was drawn inside the label.
            EXPECT_NE(markedPicture, barePicture) << "the marks were cut off";
        }
    }
}

} // namespace
} // namespace vexo::app
