// The kit's interactive widgets as a keyboard user, a reader of another script and another machine meet them:
// the focus ring and the disabled look, the glass field's contrast, the language entries' direction, marks and
// glyphs, and the pinned fonts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QActionGroup>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "DesignTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoLanguagePicker.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace {

using vexo::test::over;
using vexo::test::pixelNear;
using vexo::test::renderOver;

// The middle stop of the violet ground, used as the opaque backdrop for every render in this file.
QColor statesGround() { return VexoProductPalettes::groundStops(VexoProductPalette::deepViolet).middle; }

// WCAG relative luminance and contrast ratio of two opaque colours.
double statesLuminance(const QColor& color)
{
    // Linearises an sRGB channel: linearly below 0.03928, otherwise by the 2.4 power curve. For
    // example, 128 becomes 0.502, which becomes about 0.216.
    auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights favour green, so pure green scores 0.7152 against pure blue's 0.0722.
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double statesContrast(const QColor& a, const QColor& b)
{
    const double la = statesLuminance(a), lb = statesLuminance(b);
    // The ratio runs from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An active window holding a plain first button and the widget under test after it in the Tab chain.
struct FocusHost {
    QWidget window;
    QAbstractButton* first;

    // The first button is handed to the window's layout, which makes the window its owner.
    FocusHost() : first(new VexoStyledButton("First", VexoGlassButtonStyle{false}))
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(first);
    }

    template <typename W>
    W* add(W* widget)
    {
        window.layout()->addWidget(widget);
        return widget;
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            return false;
        }
        // Focus starts on the first button, so one Tab lands on the widget added after it.
        first->setFocus(Qt::OtherFocusReason);
        return first->hasFocus();
    }
};

struct InteractiveCase {
    const char* name;
    std::function<QWidget*()> make;
    // Where the ring lies, and a point of the fill with the colour the fill has there.
    std::function<QPoint(QSize)> ringAt;
    std::function<QPoint(QSize)> fillAt;
    // The fill is the raw token; the tests composite it over the ground before comparing.
    QColor fill;
};

std::vector<InteractiveCase> interactiveCases()
{
    QColor white96(255, 255, 255);
    // The 0.96 white of the primary fill; setAlphaF(0.96) gives an alpha of about 245.
    white96.setAlphaF(0.96f);
    // Ring points lie one pixel in from the edge: left middle for the buttons, top middle for the
    // chip and the menu button.
    auto leftMiddle = [](QSize size) { return QPoint(1, size.height() / 2); };
    auto topMiddle = [](QSize size) { return QPoint(size.width() / 2, 1); };
    return {
        {"glass button", [] { return new VexoStyledButton("Open Folder", VexoGlassButtonStyle{false}); }, leftMiddle,
         [](QSize size) { return QPoint(5, size.height() / 2); }, VexoGlassTokens::surface2()},
        {"active glass button", [] { return new VexoStyledButton("Open Folder", VexoGlassButtonStyle{true}); },
         leftMiddle, [](QSize size) { return QPoint(5, size.height() / 2); }, VexoGlassTokens::surface3()},
        {"primary button", [] { return new VexoStyledButton("Open Folder", VexoPrimaryButtonStyle{}); }, leftMiddle,
         [](QSize size) { return QPoint(5, size.height() / 2); }, white96},
        {"chip",
         [] {
             auto* chip = new VexoShapeButton(-1, VexoGlassTokens::surface2(), VexoGlassTokens::borderSubtle());
             chip->setFixedSize(90, 26);
             return chip;
         },
         topMiddle, [](QSize size) { return QPoint(size.width() / 2, size.height() / 2); },
         VexoGlassTokens::surface2()},
        {"language menu button", [] { return new VexoLanguageMenuButton(VexoLanguage::en, nullptr); }, topMiddle,
         [](QSize size) { return QPoint(size.width() - 6, size.height() / 2); }, VexoGlassTokens::surface2()},
    };
}

TEST(KitWidgetStates, TabFocusShowsTheRingAndAClickDoesNot)
{
    for (const InteractiveCase& c : interactiveCases()) {
        SCOPED_TRACE(c.name);
        FocusHost host;
        QWidget* widget = host.add(c.make());
        ASSERT_TRUE(host.show());
        const QImage normal = renderOver(*widget, statesGround());
        // The unfocused picture is the baseline. A ring colour within 24 at the ring point would
        // mean the ring shows without focus.
        EXPECT_FALSE(pixelNear(normal, c.ringAt(widget->size()), VexoFocusCue::ringColor(), 24));

        QTest::keyClick(&host.window, Qt::Key_Tab);
        ASSERT_TRUE(widget->hasFocus());
        const QImage focused = renderOver(*widget, statesGround());
        EXPECT_TRUE(pixelNear(focused, c.ringAt(widget->size()), VexoFocusCue::ringColor(), 3));

        // Focus from the pointer shows nothing, and a click takes the ring away from a focused widget too.
        host.first->setFocus(Qt::OtherFocusReason);
        if (auto* menuButton = qobject_cast<QToolButton*>(widget); menuButton && menuButton->menu()) {
            // The press opens the menu and waits in it: close it from inside.
            QTimer::singleShot(0, menuButton->menu(), &QMenu::hide);
        }
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, c.fillAt(widget->size()));
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, c.fillAt(widget->size()));
        // Compared whole with the unfocused picture, so both the ring and any leftover pressed
        // look must be gone.
        EXPECT_EQ(renderOver(*widget, statesGround()), normal);
    }
}

TEST(KitWidgetStates, DisabledWidgetsAreDimmedWhole)
{
    for (const InteractiveCase& c : interactiveCases()) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QPalette ground;
        ground.setColor(QPalette::Window, statesGround());
        parent.setPalette(ground);
        QWidget* widget = c.make();
        widget->setParent(&parent);
        // Expanded to the minimum size, so fixed-size widgets such as the chip keep their size.
        widget->resize(widget->sizeHint().expandedTo(widget->minimumSize()));
        parent.show();
        const QImage normal = renderOver(*widget, statesGround());
        const QPoint fill = c.fillAt(widget->size());
        EXPECT_TRUE(pixelNear(normal, fill, over(statesGround(), c.fill), 3));
        widget->setEnabled(false);
        // As its window draws it, over the window's ground: through the graphics effect that a plain render
        // into an image skips.
        QImage disabled(widget->size(), QImage::Format_ARGB32_Premultiplied);
        disabled.fill(statesGround());
        QPainter(&disabled).drawPixmap(0, 0, widget->grab());
        // The fill itself is dimmed to disabledOpacity, not just the text or border.
        EXPECT_TRUE(pixelNear(disabled, fill, over(statesGround(), c.fill, VexoFocusCue::disabledOpacity), 3));
    }

    // A window button the window does not offer: grey, dimmed, no glyph under the pointer.
    QWidget window;
    window.setPalette(VexoUnifiedTitlebar::darkPalette());
    VexoWindowButton close(VexoWindowButton::Kind::close, &window);
    const QPoint centre(VexoWindowButton::diameter / 2, VexoWindowButton::diameter / 2);
    close.setEnabled(false);
    const QPointF at(centre);
    // The enter event puts the pointer over the button, where an enabled window button would show
    // its glyph. Disabled, the centre must stay the dimmed grey disc.
    QEnterEvent enter{at, at, close.mapToGlobal(at)};
    QApplication::sendEvent(&close, &enter);
    const QImage image = renderOver(close, statesGround());
    EXPECT_TRUE(pixelNear(image, centre, over(statesGround(), QColor(0x5A, 0x5A, 0x60), VexoFocusCue::disabledOpacity), 3));
}

TEST(KitWidgetStates, ButtonsWithoutTextHaveAccessibleNames)
{
    QWidget window;
    const struct {
        VexoWindowButton::Kind kind;
        const char* name;
    } buttons[] = {{VexoWindowButton::Kind::close, "Close"},
                   {VexoWindowButton::Kind::minimize, "Minimize"},
                   {VexoWindowButton::Kind::zoom, "Zoom"}};
    for (const auto& b : buttons) {
        // Window buttons draw no text, so the accessible name is their only label for assistive
        // tools.
        EXPECT_EQ(VexoWindowButton(b.kind, &window).accessibleName(), b.name);
    }
    EXPECT_EQ(VexoLanguageMenuButton(VexoLanguage::en, nullptr).accessibleName(), "Language");
    // The name follows the language given to the button: Turkish gives "Dil".
    EXPECT_EQ(VexoLanguageMenuButton(VexoLanguage::tr, nullptr).accessibleName(), "Dil");
}

// -- glass input field ------------------------------------------------------------------------------------

// The brightest pixel of the picture's middle band, where the text lies.
QColor brightestText(const QImage& image)
{
    // Seeded with black so any brighter pixel wins. The 12-px side margins skip the frame's border
    // and corners, and the middle half of the rows skips the top and bottom edges.
    QColor best(0, 0, 0);
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = 12; x < image.width() - 12; ++x) {
            const QColor c = vexo::test::pixelAt(image, {x, y});
            if (statesLuminance(c) > statesLuminance(best)) {
                best = c;
            }
        }
    }
    return best;
}

TEST(KitWidgetStates, GlassFieldTextAndPlaceholderReadOnEveryGround)
{
    auto* field = new QLineEdit;
    std::unique_ptr<QWidget> frame(vexoGlassInputField(field, 9, 10, 6));
    const QColor text = field->palette().color(QPalette::Active, QPalette::Text);
    const QColor placeholder = field->palette().color(QPalette::Active, QPalette::PlaceholderText);
    const QColor disabledText = field->palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(text, VexoGlassTokens::textPrimary());
    EXPECT_EQ(placeholder, VexoGlassTokens::textSecondary());
    EXPECT_EQ(disabledText, VexoGlassTokens::textSecondary());
    // The glass is translucent, so its composite, and with it the contrast, changes with each stop
    // beneath. Every palette's three stops are therefore checked.
    for (VexoProductPalette palette : VexoProductPalettes::allCases()) {
        const auto stops = VexoProductPalettes::groundStops(palette);
        for (const QColor& ground : {stops.topLeft, stops.middle, stops.bottomRight}) {
            const QColor fieldColor = over(ground, VexoGlassTokens::surface2());
            // 4.5:1 is the WCAG threshold for normal text, and 3:1 the lower one used here for
            // placeholder and disabled text.
            EXPECT_GE(statesContrast(over(fieldColor, text), fieldColor), 4.5) << ground.name().toStdString();
            EXPECT_GE(statesContrast(over(fieldColor, placeholder), fieldColor), 3.0) << ground.name().toStdString();
            // A disabled field sits on surface1 rather than surface2, as the drawn check at the
            // end shows.
            const QColor disabledField = over(ground, VexoGlassTokens::surface1());
            EXPECT_GE(statesContrast(over(disabledField, disabledText), disabledField), 3.0);
        }
    }

    // Drawn: the placeholder's brightest pixel reaches 3:1 on the glass; disabled text is dimmer than text.
    frame->resize(220, frame->sizeHint().height());
    const QColor glass = over(statesGround(), VexoGlassTokens::surface2());
    field->setPlaceholderText("Search");
    EXPECT_GE(statesContrast(brightestText(renderOver(*frame, statesGround())), glass), 3.0);
    field->setText("Search");
    const QColor enabledInk = brightestText(renderOver(*frame, statesGround()));
    EXPECT_GE(statesContrast(enabledInk, glass), 4.5);
    field->setEnabled(false);
    const QImage disabled = renderOver(*frame, statesGround());
    // Disabled ink must be at least 15 % less luminous than enabled ink.
    EXPECT_LT(statesLuminance(brightestText(disabled)), statesLuminance(enabledInk) * 0.85);
    // Three rows down at mid-width lies only surface, and that surface turns to surface1 when
    // disabled.
    EXPECT_TRUE(pixelNear(disabled, {frame->width() / 2, 3}, over(statesGround(), VexoGlassTokens::surface1()), 3));
}

TEST(KitWidgetStates, GlassFieldShowsTheRingWhileFocused)
{
    FocusHost host;
    auto* field = new QLineEdit("name@example.org");
    QWidget* frame = host.add(vexoGlassInputField(field, 9, 10, 6));
    ASSERT_TRUE(host.show());
    const QPoint edge(1, frame->height() / 2);
    EXPECT_FALSE(pixelNear(renderOver(*frame, statesGround()), edge, VexoFocusCue::ringColor(), 24));
    // Unlike the buttons, the field shows the ring on click focus as well, and loses it once Tab
    // takes focus elsewhere.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(pixelNear(renderOver(*frame, statesGround()), edge, VexoFocusCue::ringColor(), 3));
    host.first->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(pixelNear(renderOver(*frame, statesGround()), edge, VexoFocusCue::ringColor(), 24));
}

// -- language list ----------------------------------------------------------------------------------------

class KitLanguageList : public ::testing::Test {
protected:
    // Sets LANGUAGE to de for the fixture's lifetime. SetUp and TearDown both return to following
    // the system, so a language chosen in one test cannot leak into the next.
    vexo::test::EnvironmentOverride systemLanguages{"LANGUAGE", "de"};
    void SetUp() override { VexoLanguages::setFollowSystem(); }
    void TearDown() override { VexoLanguages::setFollowSystem(); }
};

TEST_F(KitLanguageList, NativeNamesKeepTheirDirectionInside)
{
    for (VexoLanguage language : VexoLanguages::allCases()) {
        // The entry reads left to right, its first strong letter outside the isolated native name.
        EXPECT_FALSE(vexoLanguageEntryText(language).isRightToLeft()) << VexoLanguages::rawValue(language);
    }
    // The Arabic native name is itself right to left, so the entry's left-to-right direction comes
    // from isolating the name and not from its script.
    EXPECT_TRUE(QString::fromStdString(VexoLanguages::nativeName(VexoLanguage::ar)).isRightToLeft());
}

TEST_F(KitLanguageList, EveryNativeNameHasItsGlyphs)
{
    const QFont font = VexoLanguageMenuButton(VexoLanguage::en, nullptr).languageMenu()->font();
    for (VexoLanguage language : VexoLanguages::allCases()) {
        const QString text = vexoLanguageEntryText(language);
        QTextLayout layout(text, font);
        // Laying out one line yields glyph runs in the fonts actually chosen, fallbacks included.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int missing = 0;
        QStringList families;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            families << run.rawFont().familyName();
            for (quint32 glyph : run.glyphIndexes()) {
                // Glyph index 0 is a font's missing glyph, so any zero means a character drew as a
                // box.
                missing += glyph == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(missing, 0) << VexoLanguages::rawValue(language) << " drawn with "
                              << families.join(", ").toStdString();
    }
}

// The left column of each row of the rendered menu: ink only beside the chosen entry.
std::vector<int> markInk(QMenu& menu)
{
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QImage image = vexo::test::renderWidget(menu);
    std::vector<int> ink;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        const QRect row = menu.actionGeometry(action);
        // The background is sampled 2 px inside the row's right edge, away from any mark or text.
        const QColor background = vexo::test::pixelAt(image, {row.right() - 2, row.center().y()});
        int count = 0;
        // Counts pixels in each row's left 22 px, trimmed at top and bottom, whose lightness
        // differs from the background by more than 40.
        for (int y = row.top() + 2; y < row.bottom() - 1; ++y) {
            for (int x = row.left(); x < row.left() + 22; ++x) {
                const QColor c = vexo::test::pixelAt(image, {x, y});
                count += std::abs(c.lightness() - background.lightness()) > 40 ? 1 : 0;
            }
        }
        ink.push_back(count);
    }
    return ink;
}

TEST_F(KitLanguageList, OnlyTheChosenEntryIsMarkedInTheKitsPalette)
{
    QWidget window;
    window.setPalette(VexoUnifiedTitlebar::darkPalette());
    auto* button = new VexoLanguageMenuButton(VexoLanguage::tr, nullptr, &window);
    QMenu& menu = *button->languageMenu();
    ASSERT_NE(menu.actions().first()->actionGroup(), nullptr);
    // An exclusive group means checking one entry unchecks the others.
    EXPECT_EQ(menu.actions().first()->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);

    // The menu takes the window's dark palette, not the desktop's; so does the picker's list.
    const QColor dark = VexoUnifiedTitlebar::darkPalette().color(QPalette::Window);
    EXPECT_EQ(menu.palette().color(QPalette::Window), dark);
    auto* picker = new VexoLanguagePicker(std::nullopt, VexoLanguage::tr, false, nullptr, &window);
    // The combo's popup list is its own window, so its palette is checked separately.
    EXPECT_EQ(picker->comboBox()->view()->window()->palette().color(QPalette::Window), dark);

    const std::vector<int> following = markInk(menu);
    ASSERT_EQ(following.size(), 38u);
    // While following the system only the first entry is marked. After choosing Turkish exactly
    // one entry is marked, and it is not the first.
    EXPECT_GT(following[0], 0);
    for (std::size_t i = 1; i < following.size(); ++i) {
        EXPECT_EQ(following[i], 0) << "entry " << i;
    }
    VexoLanguages::setCurrent(VexoLanguage::tr);
    // The menu is rendered again only after syncFromDefaults, so its marks reflect the stored
    // choice.
    button->state().syncFromDefaults();
    const std::vector<int> turkish = markInk(menu);
    int marked = 0;
    for (int count : turkish) {
        marked += count > 0 ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(turkish[0], 0);
}

// -- fonts ----------------------------------------------------------------------------------------------

TEST(KitPinnedFonts, TestsDrawWithTheirOwnFontsOnly)
{
    // The tests pin DejaVu families, so pixel expectations do not depend on the machine's fonts. A
    // bold monospaced request must not fall back to another family.
    EXPECT_EQ(QFontInfo(vexoSystemFont(12)).family(), "DejaVu Sans");
    EXPECT_EQ(QFontInfo(vexoMonospacedFont(12)).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(vexoMonospacedFont(12, QFont::Bold)).family(), "DejaVu Sans Mono");
}

} // namespace
