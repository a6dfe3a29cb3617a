/*
 * Renders kit controls over a fixed violet ground and compares each image with a stored golden. A
 * single test covers the ground, a card, button styles (plain, pressed, focused, disabled), a
 * chip, the language menu button, title-band window buttons, toasts, input fields, brand marks and
 * the language menu. Every image passes through one local `check` lambda, which asserts the golden
 * match and records the image as a cell. At the end all cells are laid out on a contact sheet in
 * the output folder. Focus and hover cases build a throwaway window and wait until it is active
 * before driving keys or events.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "DesignTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/VexoBrandMark.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoLanguagePicker.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace {

using vexo::test::renderOver;

// Every control in every state over the deepViolet middle stop, checked against goldens and gathered on one
// sheet in the build folder for a person to look at.
TEST(DesignGoldens, EveryControlInEveryState)
{
    // The middle stop of the deepViolet ground is the flat colour behind every control. The ground
    // widget itself is the exception and is drawn over black.
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepViolet).middle;
    std::vector<vexo::test::SheetCell> cells;
    // EXPECT is non-fatal, so a mismatch still lets the remaining controls be checked and added to
    // the sheet.
    auto check = [&](const QImage& image, const QString& name) {
        EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, name, VEXO_TEST_OUTPUT_DIR));
        cells.push_back({image, name});
    };

    VexoGroundBackground background(VexoProductPalette::deepViolet);
    background.resize(400, 300);
    check(renderOver(background, Qt::black), "ground-deepViolet-400x300");

    auto* text = new QLabel("Glass card");
    text->setStyleSheet("color: rgba(255, 255, 255, 0.96)");
    VexoGlassCard card(14, 12, text);
    card.resize(card.sizeHint());
    check(renderOver(card, ground), "card");

    const struct {
        const char* name;
        VexoButtonStyle style;
        bool pressed;
    } buttons[] = {
        {"button-primary", VexoPrimaryButtonStyle{}, false},
        {"button-primary-pressed", VexoPrimaryButtonStyle{}, true},
        {"button-glass", VexoGlassButtonStyle{false}, false},
        {"button-glass-pressed", VexoGlassButtonStyle{false}, true},
        {"button-glass-active", VexoGlassButtonStyle{true}, false},
        {"button-glass-active-pressed", VexoGlassButtonStyle{true}, true},
    };
    // Each button is sized to its own hint, so the images differ in width only by style.
    for (const auto& b : buttons) {
        VexoStyledButton button("Open Folder", b.style);
        button.resize(button.sizeHint());
        // A press is sent at the button's centre, and the press animation is jumped to its full
        // duration. The image then shows the finished pressed look rather than a mid-animation
        // frame.
        if (b.pressed) {
            vexo::test::sendMouse(button, QEvent::MouseButtonPress, QPoint(button.width() / 2, button.height() / 2));
            button.pressAnimation().setCurrentTime(button.pressAnimation().duration());
        }
        check(renderOver(button, ground), b.name);
    }

    // Keyboard focus (a Tab from the button before) and the disabled look.
    for (const auto& b : {std::pair<const char*, VexoButtonStyle>{"button-primary", VexoPrimaryButtonStyle{}},
                          std::pair<const char*, VexoButtonStyle>{"button-glass", VexoGlassButtonStyle{false}},
                          std::pair<const char*, VexoButtonStyle>{"button-glass-active", VexoGlassButtonStyle{true}}}) {
        // Keyboard focus only arrives in an active window, so each style gets a shown window with
        // a "Before" button to Tab away from.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new VexoStyledButton("Before", VexoGlassButtonStyle{false});
        auto* button = new VexoStyledButton("Open Folder", b.second);
        column->addWidget(before);
        column->addWidget(button);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        // A real Tab key press moves focus from "Before" to the button. The ASSERT below stops the
        // test if focus landed elsewhere.
        QTest::keyClick(&window, Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());
        check(renderOver(*button, ground), QString(b.first) + "-focused");
        // The button is disabled after its focused image, so the disabled image is of a button
        // that still held focus.
        button->setEnabled(false);
        check(renderOver(*button, ground), QString(b.first) + "-disabled");
    }

    // The other interactive kit widgets: a chip and the language menu button, focused from the keyboard and
    // disabled; the window buttons in their window's title band, plain, under the pointer and disabled.
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new VexoStyledButton("Before", VexoGlassButtonStyle{false});
        auto* chip = new VexoShapeButton(-1, VexoGlassTokens::surface2(), VexoGlassTokens::borderSubtle());
        chip->row()->setContentsMargins(10, 4, 10, 4);
        auto* label = new QLabel("Quick Jump");
        label->setStyleSheet("color: rgba(255, 255, 255, 0.96)");
        chip->addContent(label);
        auto* languages = new VexoLanguageMenuButton(VexoLanguage::tr, nullptr);
        column->addWidget(before);
        column->addWidget(chip);
        column->addWidget(languages);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        chip->adjustSize();
        for (const auto& [widget, name] : {std::pair<QWidget*, const char*>{chip, "chip"},
                                           std::pair<QWidget*, const char*>{languages, "language-menu-button"}}) {
            // Here focus is set directly with the tab reason instead of by a key press.
            widget->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(widget->hasFocus());
            check(renderOver(*widget, ground), QString(name) + "-focused");
            widget->setEnabled(false);
            // A disabled chip dims its content through a graphics effect, which only a grab draws.
            QImage disabled = renderOver(*widget, ground);
            // For a widget with a graphics effect, the render result is thrown away. The image is
            // refilled with the ground and the grabbed pixmap is drawn on top.
            if (widget->graphicsEffect()) {
                disabled.fill(ground);
                QPainter(&disabled).drawPixmap(0, 0, widget->grab());
            }
            check(disabled, QString(name) + "-disabled");
        }
    }
    {
        QWidget window;
        // The window takes the dark title-bar palette, and its Window colour becomes the band
        // drawn behind the buttons.
        window.setPalette(VexoUnifiedTitlebar::darkPalette());
        window.resize(100, 28);
        const QColor band = window.palette().color(QPalette::Window);
        VexoWindowButton close(VexoWindowButton::Kind::close, &window);
        VexoWindowButton minimize(VexoWindowButton::Kind::minimize, &window);
        VexoWindowButton zoom(VexoWindowButton::Kind::zoom, &window);
        // The three buttons sit 22 px apart at y 7 inside the 28-px-tall window.
        close.move(12, 7);
        minimize.move(34, 7);
        zoom.move(56, 7);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Fills a window-sized image with the band colour, then draws the whole rendered window
        // over it, so all three buttons appear in one picture.
        auto band3 = [&] {
            QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(band);
            QPainter(&image).drawImage(0, 0, vexo::test::renderWidget(window));
            return image;
        };
        check(band3(), "window-buttons");
        for (VexoWindowButton* button : {&close, &minimize, &zoom}) {
            // An enter event at (7, 7) in each button's own coordinates, with its mapped global
            // position, is sent synchronously. This makes every button draw its hovered state.
            const QPointF at(7, 7);
            QEnterEvent enter{at, at, button->mapToGlobal(at)};
            QApplication::sendEvent(button, &enter);
        }
        check(band3(), "window-buttons-hovered");
        // Close stays enabled while the other two are disabled, all still hovered, so one image
        // shows both looks side by side.
        minimize.setEnabled(false);
        zoom.setEnabled(false);
        check(band3(), "window-buttons-hovered-two-disabled");
    }

    // The second argument is false for the image named "toast" and true for "toast-error".
    // adjustSize fits each banner to its text.
    VexoToastBanner normal("Copied 3 items to Documents", false);
    normal.adjustSize();
    check(renderOver(normal, ground), "toast");
    VexoToastBanner error("Could not open the folder", true);
    error.adjustSize();
    check(renderOver(error, ground), "toast-error");

    auto* field = new QLineEdit("name@example.org");
    // The returned wrapper has no parent here, so the unique_ptr deletes it at the end of the
    // test.
    std::unique_ptr<QWidget> input(vexoGlassInputField(field, 9, 10, 6));
    input->resize(220, input->sizeHint().height());
    check(renderOver(*input, ground), "input-field");
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* empty = new QLineEdit;
        empty->setPlaceholderText("Search files");
        // These wrappers are added to the window's layout, which gives them the window as parent.
        QWidget* placeholder = vexoGlassInputField(empty, 9, 10, 6);
        auto* typed = new QLineEdit("name@example.org");
        QWidget* focused = vexoGlassInputField(typed, 9, 10, 6);
        column->addWidget(placeholder);
        column->addWidget(focused);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus plus a cursor fixed at position 0 keeps the focused field's text placement the
        // same on every run.
        typed->setFocus(Qt::TabFocusReason);
        typed->setCursorPosition(0);
        // Both fields are sized to 220 px wide, matching the standalone input-field image.
        placeholder->resize(220, placeholder->sizeHint().height());
        focused->resize(220, focused->sizeHint().height());
        check(renderOver(*placeholder, ground), "input-field-placeholder");
        // The caret blinks: drawn or not depending on the moment, so it is taken out of the picture.
        typed->setReadOnly(true);
        check(renderOver(*focused, ground), "input-field-focused");
        // The disabled image reuses the focused, read-only field.
        typed->setEnabled(false);
        check(renderOver(*focused, ground), "input-field-disabled");
    }

    const struct {
        const char* name;
        VexoBrandMarkStyle style;
    } marks[] = {
        {"brand-mark-app", VexoBrandMarkStyle::app(VexoAppIdentity::vexoTresk)},
        {"brand-mark-current-app", VexoBrandMarkStyle::currentApp()},
        {"brand-mark-suite", VexoBrandMarkStyle::vexoridSuite()},
    };
    // All three brand-mark styles are built with the same first argument, 64, so only the style
    // changes between images.
    for (const auto& m : marks) {
        VexoBrandMark mark(64, m.style);
        check(renderOver(mark, ground), m.name);
    }

    {
        // The language menu in the kit's palette, on a German system with the preference following it.
        vexo::test::EnvironmentOverride systemLanguages{"LANGUAGE", "de"};
        // With the preference following the system, the menu is built for the German system
        // language set just above.
        VexoLanguages::setFollowSystem();
        QWidget window;
        window.setPalette(VexoUnifiedTitlebar::darkPalette());
        auto* button = new VexoLanguageMenuButton(VexoLanguage::en, nullptr, &window);
        // The menu is never shown, so it is polished and sized to its hint before rendering to
        // give it real dimensions.
        QMenu& menu = *button->languageMenu();
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        check(vexo::test::renderWidget(menu), "language-menu");
    }

    // Lays out every cell gathered by `check` in test order. The save's result is not checked, so
    // a failed write does not fail the test.
    const QImage sheet = vexo::test::contactSheet(cells, 3, QColor(90, 92, 100), Qt::white, 420, 16);
    sheet.save(QString(VEXO_TEST_OUTPUT_DIR) + "/design-contact-sheet.png", "PNG");
}

} // namespace
