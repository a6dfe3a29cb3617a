// The whole AI settings card in a real window on this suite's private X server, its own-key and advanced
// sections open, as a screenshot for a person to look at.
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/UI/Internal/VexoAIProviderTile.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUITests/AISettingsCardTestSupport.h"

namespace {

using namespace vexo::test::aicard;

TEST(AISettingsCardOnX11, TheWholeCardAsTheServerShowsIt)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "no Xvfb on this machine (package xvfb)";
    }
    CardBench bench;
    ASSERT_TRUE(bench.syncCatalog());
    ASSERT_TRUE(bench.signIn(cardProfile()));
    bench.config = VexoAIConfig::make(VexoAIProvider::openAI);
    bench.hasSavedAPIKey = true;
    bench.onClear = [] {};
    bench.onConnect = [] {};
    bench.make(VexoLanguage::en);
    Card* card = bench.card.release();

    // The card is taller than the screen: it scrolls, and the screen is taken at the top and at the bottom.
    QScrollArea window;
    window.setFrameShape(QFrame::NoFrame);
    window.setWidgetResizable(true);
    window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* ground = new QWidget;
    QPalette palette = ground->palette();
    palette.setColor(QPalette::Window, vexo::test::creditsGround());
    ground->setPalette(palette);
    ground->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(ground);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(card);
    window.setWidget(ground);
    card->uiState().setShowOwnKeySection(true);
    card->uiState().setShowAdvancedSettings(true);
    card->uiState().setApiKeyInput("sk-replacement");
    bench.pump();
    card->syncNow();
    window.setGeometry(0, 0, kCardWidth + 32 + window.verticalScrollBar()->sizeHint().width(), 740);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto settleOnScreen = [&] {
        for (int round = 0; round < 10; ++round) {
            bench.pump();
            card->syncNow();
            QTest::qWait(20);
        }
    };
    const auto screenshot = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32).copy(
            window.geometry());
    };
    settleOnScreen();
    const QImage top = screenshot();
    window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
    settleOnScreen();
    const QImage bottom = screenshot();
    QImage both(top.width() * 2 + 8, top.height(), QImage::Format_ARGB32);
    both.fill(Qt::white);
    {
        QPainter painter(&both);
        painter.drawImage(0, 0, top);
        painter.drawImage(top.width() + 8, 0, bottom);
    }
    both.save(QString(VEXO_TEST_OUTPUT_DIR) + "/ai-card-x11.png");

    // Nothing of the card is squeezed: it has the height it asks for.
    EXPECT_GE(card->height(), card->heightForWidth(card->width()));
    // The own-key tile is the chosen one: its border carries the accent where the server drew it.
    auto* tile = card->providerTile(VexoAIProvider::openAI);
    ASSERT_TRUE(tile->isVisible());
    const QPoint edge = tile->mapTo(&window, QPoint(tile->width() / 2, 0));
    ASSERT_TRUE(window.rect().contains(edge));
    const QColor border = bottom.pixelColor(edge);
    EXPECT_GT(border.blue(), border.red() + 40) << border.name().toStdString();
    EXPECT_GT(border.green(), border.red() + 40) << border.name().toStdString();
    // The advanced section's fields are on the screen too.
    auto* endpoint = card->findChild<QWidget*>("endpointField");
    ASSERT_TRUE(endpoint && endpoint->isVisible());
    EXPECT_TRUE(window.rect().contains(endpoint->mapTo(&window, endpoint->rect().bottomRight())));
    window.hide();
}

} // namespace
