// The select-by-pattern sheet over a real model and pane listing a real folder: the field bound to the
// model's draft, the examples that only fill it, Return and Select Matching, Cancel, and the window's sheet
// host presenting it and dismissing it with Escape.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "Views/Properties/PropertiesSheetTestSupport.h"
#include "Support/AppTestModel.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Views/Sheets/SelectPattern/SelectPatternSheetView.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace {

using vexo::app::SelectPatternSheetView;
using vexo::app::test::PropertiesSheetFixture;

// Three files with mixed-case extensions; pane 0 is reloaded and settled before the flag is set,
// so the sheet opens on a listing that already holds them.
struct SelectPatternSheet : PropertiesSheetFixture {
    SelectPatternSheet()
    {
        for (const char* name : {"a.png", "B.JPG", "c.txt"}) {
            dir.makeFile(std::string("home/work/") + name, "x");
        }
        model->pane(0).reload();
        settle();
        model->showSelectPatternSheet = true;
    }

    std::unique_ptr<SelectPatternSheetView> makePatternSheet()
    {
        // Each closed signal is counted and clears the model's flag, so tests can check both how
        // often the sheet closed and that the model no longer shows it.
        auto sheet = std::make_unique<SelectPatternSheetView>(modelSignals());
        QObject::connect(sheet.get(), &SelectPatternSheetView::closed, [this] {
            ++closeCount;
            model->showSelectPatternSheet = false;
        });
        sheet->show();
        return sheet;
    }

    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> names;
        for (const FileEntry& entry : model->pane(0).selectedEntries()) {
            names.push_back(entry.name());
        }
        // Sorted so the check does not hang on the pane's order; byte order puts "B.JPG" before
        // "a.png".
        std::sort(names.begin(), names.end());
        return names;
    }

    // Clears and types through key events, so the text reaches the model the same way real typing
    // does.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    static QAbstractButton* button(const QWidget& sheet, const char* name)
    {
        // Buttons are found by their object name; a missing name gives null.
        return sheet.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
};

TEST_F(SelectPatternSheet, ReturnSelectsTheMatchingRowsIgnoringCaseAndCloses)
{
    auto sheet = makePatternSheet();
    EXPECT_EQ(sheet->size(), QSize(520, 210));
    EXPECT_EQ(sheet->patternField()->text(), QString("*.png, *.jpg"));
    EXPECT_EQ(sheet->patternField()->placeholderText(), QString("*.png, *.jpg"));
    QTest::keyClick(sheet->patternField(), Qt::Key_Return);
    // Return applies the default patterns and ignores case, so "B.JPG" matches "*.jpg"; the closed
    // handler then clears the flag.
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"B.JPG", "a.png"}));
    EXPECT_EQ(toast(), "Selected 2 item(s) matching '*.png, *.jpg'");
    EXPECT_FALSE(*model->showSelectPatternSheet);
}

TEST_F(SelectPatternSheet, EveryPatternRuleThroughTheSheet)
{
    for (const char* name : {"report_01.pdf", "report_1.pdf", "report_001.pdf", "a.c", "abc", "my file.txt", "x.gif",
                             ".secret.png"}) {
        dir.makeFile(std::string("home/work/") + name, "x");
    }
    model->pane(0).reload();
    settle();
    // The second pane shows the same folder; its rows are never touched.
    model->pane(1).navigate(VirtualLocation::local(work), true);
    settle();
    auto sheet = makePatternSheet();
    struct Case {
        const char* pattern;
        std::vector<std::string> selected;
    };
    const std::vector<Case> cases = {
        {"report_??.pdf", {"report_01.pdf"}},
        {"*.png;*.gif", {"a.png", "x.gif"}},
        {"*.png *.gif", {"a.png", "x.gif"}},
        {"*.png, *.gif", {"a.png", "x.gif"}},
        {"my file.txt", {}},
        {"a.c", {"a.c"}},
        {"", {}},
        {" , ,, ", {}},
    };
    for (const Case& item : cases) {
        // Each case starts with only c.txt selected, so an empty result shows that applying
        // replaces the selection rather than adding to it.
        model->pane(0).selectOnly(work + "/c.txt");
        settle();
        typeInto(sheet->patternField(), QString::fromUtf8(item.pattern));
        // The draft follows the field, so the text typed is already in the model before the click.
        ASSERT_EQ(*model->selectPatternDraft, item.pattern);
        button(*sheet, "selectPatternApply")->click();
        EXPECT_EQ(selectedNames(), item.selected) << item.pattern;
        EXPECT_EQ(toast(), "Selected " + std::to_string(item.selected.size()) + " item(s) matching '" + item.pattern + "'");
        EXPECT_TRUE(model->pane(1).selectedIDs().empty());
        // Applying closes the sheet, so the flag is set again for the next case.
        model->showSelectPatternSheet = true;
    }
}

TEST_F(SelectPatternSheet, ExamplesOnlyFillTheFieldAndCancelKeepsSelectionAndText)
{
    model->pane(0).selectOnly(work + "/c.txt");
    settle();
    auto sheet = makePatternSheet();
    // All example buttons share one object name and come back in the order listed below.
    const auto examples = sheet->findChildren<QAbstractButton*>(QStringLiteral("selectPatternExample"));
    std::vector<std::string> titles;
    for (const QAbstractButton* example : examples) {
        titles.push_back(example->text().toStdString());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"*.png, *.jpg, *.webp", "*.pdf, *.docx", "*.swift, *.ts", "*.zip, *.tar.gz"}));
    // Clicking the last example fills the field and the draft but selects nothing and leaves the
    // sheet open.
    examples.back()->click();
    EXPECT_EQ(sheet->patternField()->text(), QString("*.zip, *.tar.gz"));
    EXPECT_EQ(*model->selectPatternDraft, "*.zip, *.tar.gz");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"c.txt"});
    EXPECT_TRUE(*model->showSelectPatternSheet);

    // Typing in the middle keeps the cursor where the typing is.
    typeInto(sheet->patternField(), "*.t");
    // With "*.t" and the cursor at 2, typing 'z' gives "*.zt" with the cursor right after it, at
    // 3.
    sheet->patternField()->setCursorPosition(2);
    QTest::keyClick(sheet->patternField(), Qt::Key_Z);
    EXPECT_EQ(sheet->patternField()->text(), QString("*.zt"));
    EXPECT_EQ(sheet->patternField()->cursorPosition(), 3);
    // Cancel closes once and leaves the selection alone, but the draft keeps the last text typed.
    button(*sheet, "selectPatternCancel")->click();
    EXPECT_EQ(closeCount, 1);
    EXPECT_FALSE(*model->showSelectPatternSheet);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(*model->selectPatternDraft, "*.zt");

    model->showSelectPatternSheet = true;
    auto reopened = makePatternSheet();
    // A reopened sheet starts from the kept draft, not from the default patterns.
    EXPECT_EQ(reopened->patternField()->text(), QString("*.zt"));
    // Switching the language relabels the sheet that is already open.
    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(button(*reopened, "selectPatternCancel")->text(), QString("İptal"));
    EXPECT_EQ(button(*reopened, "selectPatternApply")->text(), QString("Eşleşenleri Seç"));
    EXPECT_EQ(reopened->findChild<QLabel*>(QStringLiteral("selectPatternTitle"))->text(), QString("Desene Göre Dosya Seç"));
}

TEST_F(SelectPatternSheet, TheWindowPresentsBothSheetsAndEscapeClosesThemThroughTheModel)
{
    QWidget window;
    window.resize(900, 640);
    window.show();
    vexo::app::TreskModelSignals modelSignals(*model);
    vexo::app::WindowSheetHost host(modelSignals, &window);
    // The fixture already set the flag, so the host presents the sheet as a dialog without further
    // calls; the wait covers the time until it appears.
    ASSERT_TRUE(vexo::app::test::AppTestModel::waitFor([&] { return host.dialog() != nullptr; }));
    auto* sheet = host.dialog()->findChild<SelectPatternSheetView*>();
    ASSERT_NE(sheet, nullptr);
    typeInto(sheet->patternField(), "*.txt");
    // Escape goes to the dialog: it clears the flag through the model, keeps the draft and selects
    // nothing.
    QTest::keyClick(host.dialog(), Qt::Key_Escape);
    EXPECT_FALSE(*model->showSelectPatternSheet);
    EXPECT_EQ(*model->selectPatternDraft, "*.txt");
    EXPECT_TRUE(model->pane(0).selectedIDs().empty());

    // Escape in the properties dialog renames nothing.
    model->pane(0).selectOnly(work + "/c.txt");
    settle();
    // With c.txt selected, the same host then presents the properties sheet.
    model->openPropertiesSheet();
    settle();
    ASSERT_TRUE(vexo::app::test::AppTestModel::waitFor([&] {
        return host.dialog() && host.dialog()->findChild<vexo::app::ExplorerPropertiesSheetView*>();
    }));
    auto* properties = host.dialog()->findChild<vexo::app::ExplorerPropertiesSheetView*>();
    typeInto(properties->nameField(), "renamed.txt");
    // Escape after typing a new name closes the sheet, and the file keeps its old name.
    QTest::keyClick(host.dialog(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(*model->showPropertiesSheet);
    EXPECT_TRUE(dir.exists("home/work/c.txt"));
    EXPECT_FALSE(dir.exists("home/work/renamed.txt"));
}

} // namespace
