/*
 * Builds a titled glass card holding an "active model" pill and a two-column grid, with a fixed
 * pool of four quick-pick tiles created once and hidden. `sync` resets the texts, asks
 * `VexoAIModelSelection` for the current model name and the quick picks, and turns each present
 * pick into a tile `Content`. It then fills the pool in order, placing tile i at row i/2 and
 * column i%2, and hides the unused tiles. A click reports the row stored in the tile's content
 * through `onChoose`, so it always reflects the last `sync`.
 */
#include "VexoKitUI/UI/Internal/VexoAIQuickPicksSection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/UI/Internal/VexoAIModelSelection.h"
#include "VexoKitUI/UI/Internal/VexoAIQuickPickTile.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

using namespace VexoCreditsViewParts;
using VexoAISettingsCardParts::withOpacity;

VexoAIQuickPicksSection::VexoAIQuickPicksSection(const QColor& accentColor, QWidget* parent)
    : QWidget(parent), accentColor_(accentColor)
{
    // Created without a parent and handed to the `VexoGlassCard` built at the end.
    auto* inner = new QWidget;
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(11);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = plainLabel(vexoSystemFont(13.5, QFont::Bold), VexoGlassTokens::textPrimary(), inner);
    title_->setObjectName("quickPicksTitle");
    hint_ = plainLabel(vexoSystemFont(11.5), VexoGlassTokens::textSecondary(), inner);
    hint_->setObjectName("quickPicksHint");
    hint_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(hint_);
    header->addLayout(texts, 1);
    header->addSpacing(6);
    pill_ = new VexoCapsuleLabel(vexoSystemFont(11, QFont::DemiBold), inner);
    pill_->setObjectName("activeModelPill");
    pill_->setContentsMargins(9, 4, 9, 4);
    pill_->setColors(accentColor_, withOpacity(accentColor_, 0.14), withOpacity(accentColor_, 0.35));
    header->addWidget(pill_, 0, Qt::AlignTop);
    stack->addLayout(header);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
    // Equal stretch and the same small minimum make both columns share the width evenly. The
    // tiles' ignored horizontal size policy lets long texts shrink instead of widening one column.
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
    grid_->setColumnMinimumWidth(0, 10);
    grid_->setColumnMinimumWidth(1, 10);
    stack->addLayout(grid_);
    // Exactly four tiles exist for the section's lifetime. `sync` only reassigns their content and
    // cells, and they stay hidden until a `sync` gives them content.
    for (int i = 0; i < 4; ++i) {
        auto* tile = new VexoAIQuickPickTile(accentColor_, inner);
        tile->setObjectName(QStringLiteral("quickPickTile%1").arg(i));
        tile->hide();
        // The tile pointer is captured so the row is read at click time, from whatever content the
        // last `sync` set.
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            if (onChoose) {
                onChoose(tile->content().row);
            }
        });
        tiles_.push_back(tile);
    }

    auto* card = new VexoGlassCard(16, 14, inner, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

// `isHidden` reflects each tile's own show or hide, so the list is right even while the card is
// off screen. Before the first `sync` it is empty.
std::vector<VexoAIQuickPickTile*> VexoAIQuickPicksSection::tiles() const
{
    std::vector<VexoAIQuickPickTile*> shown;
    for (auto* tile : tiles_) {
        if (!tile->isHidden()) {
            shown.push_back(tile);
        }
    }
    return shown;
}

void VexoAIQuickPicksSection::sync(const std::vector<VexoUnifiedModelRowItem>& rows, const VexoAIConfig& config,
                                   VexoLanguage language)
{
    const auto t = [language](std::string_view en, std::string_view tr) { return text(en, tr, language); };
    title_->setText(t("2. Quick Model Selection", "2. Hızlı Model Seçimi"));
    hint_->setText(t("Not sure which to pick? Auto selects the best model for each task.",
                     "Emin değilseniz Otomatik seçeneği sizin için en uygun modeli seçer."));
    pill_->setText(t("Active", "Aktif") + ": "
                   + QString::fromStdString(VexoAIModelSelection::currentModelName(rows, config)));

    // Each pick is optional; a missing one yields no tile.
    const auto picks = VexoAIModelSelection::quickPicks(rows);
    const QString selected = t("Selected", "Seçili");
    std::vector<VexoAIQuickPickTile::Content> contents;
    // Absent picks are skipped, so later ones move up. With no fast pick, for example, the capable
    // tile lands at index 1 (row 0, column 1) and the local tile at index 2 (row 1, column 0). The
    // braced list follows the field order of `Content`: title, badge, tint, description, selected
    // badge, row, selected.
    const auto add = [&](const std::optional<VexoUnifiedModelRowItem>& row, QString title, QString badge, QColor tint,
                         QString description) {
        if (row) {
            contents.push_back({std::move(title), std::move(badge), std::move(tint), std::move(description), selected,
                                *row, VexoAIModelSelection::isRowSelected(*row, config)});
        }
    };
    add(picks.automatic, t("Auto", "Otomatik"), t("Recommended", "Önerilen"), VexoGlassTokens::success(),
        t("Picks fast models for simple tasks and strong models for complex ones.",
          "Basit işlerde hızlı, zor işlerde güçlü modeli sizin yerinize kendi seçer."));
    add(picks.fast, t("Fast & Economical", "Hızlı & Ekonomik"), t("Everyday", "Günlük"), VexoGlassTokens::accentCyan(),
        t("Great for summaries, quick answers, and everyday tasks.",
          "Özetleme, hızlı yanıtlar ve günlük kullanım için ideal."));
    add(picks.capable, t("Most Capable", "En Güçlü"), t("Detailed", "Detaylı"), accentColor_,
        t("Best for deep analysis, coding, and complex multi-step work.",
          "Detaylı analiz, kodlama ve karmaşık görevler için."));
    // False both when there is no local pick and when the pick is not installed. It is only used
    // when a local pick exists.
    const bool installed = picks.local && picks.local->isInstalledLocally;
    add(picks.local, t("Free (Local)", "Ücretsiz (Yerel)"),
        installed ? t("Ready on this computer", "Bu Bilgisayarda Hazır") : t("Offline", "Çevrimdışı"),
        VexoGlassTokens::success(),
        installed ? t("Runs right on your computer with zero credits.",
                      "Kredi harcamadan doğrudan bilgisayarınızda çalışır.")
                  : t("Runs free on your computer when Ollama is open.",
                      "Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır."));

    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        auto* tile = tiles_[i];
        // Each tile is taken out of the grid before it is re-added, so a tile that moves to
        // another cell is not left registered in its old one.
        grid_->removeWidget(tile);
        if (i < contents.size()) {
            tile->setContent(contents[i]);
            grid_->addWidget(tile, static_cast<int>(i / 2), static_cast<int>(i % 2));
            tile->show();
        } else {
            tile->hide();
        }
    }
}
