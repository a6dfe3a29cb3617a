/*
 * Builds the warning strip that asks what to do about a file changed on disk: a wrapping message,
 * then Overwrite, Reload and Keep Editing buttons in one row. The bar decides nothing. Each
 * button's click is only passed on as the matching signal, for the bar's owner to act on. All
 * captions come from retranslate. The constructor runs it once in English, and a later call with
 * another language swaps every text in place.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditDiskChangeBar.h"

#include <QHBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"

namespace vexo::app {

QuickEditDiskChangeBar::QuickEditDiskChangeBar(QWidget* parent)
    : SheetPanel(vexoColorWithOpacity(TreskVisualStyle::warning(), 0.16), 7, std::nullopt, 0, parent)
{
    setObjectName(QStringLiteral("diskChangeBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 6, 5);
    row->setSpacing(8);
    message_ = TreskSheetScaffold::textLabel(vexoSystemFont(VexoTextStyle::caption), TreskVisualStyle::warning(),
                                             this);
    message_->setObjectName(QStringLiteral("diskChangeMessage"));
    message_->setWordWrap(true);
    // Stretch 1 gives the message all the spare width, so a long message wraps onto more lines
    // while the buttons keep their natural size.
    row->addWidget(message_, 1);
    overwrite_ = TreskSheetScaffold::secondaryButton(QString(), this);
    overwrite_->setObjectName(QStringLiteral("overwriteOnDisk"));
    reload_ = TreskSheetScaffold::secondaryButton(QString(), this);
    reload_->setObjectName(QStringLiteral("reloadFromDisk"));
    keepEditing_ = TreskSheetScaffold::primaryButton(QString(), this);
    keepEditing_->setObjectName(QStringLiteral("keepEditing"));
    // NoFocus keeps a click on a button from taking the keyboard focus away from where it was.
    for (VexoStyledButton* button : {overwrite_, reload_, keepEditing_}) {
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    connect(overwrite_, &QAbstractButton::clicked, this, &QuickEditDiskChangeBar::overwriteChosen);
    connect(reload_, &QAbstractButton::clicked, this, &QuickEditDiskChangeBar::reloadChosen);
    connect(keepEditing_, &QAbstractButton::clicked, this, &QuickEditDiskChangeBar::keepEditingChosen);
    // The buttons were made with empty captions; this fills them and the message so none stays
    // blank.
    retranslate(VexoLanguage::en);
}

void QuickEditDiskChangeBar::retranslate(VexoLanguage language)
{
    const auto text = [language](std::string_view en, std::string_view tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };
    message_->setText(text("The file changed on disk since it was opened. Saving now would replace that change.",
                           "Dosya açıldıktan sonra diskte değişti. Şimdi kaydetmek bu değişikliğin üzerine yazar."));
    overwrite_->setText(text("Overwrite", "Üzerine Yaz"));
    reload_->setText(text("Reload", "Yeniden Yükle"));
    keepEditing_->setText(text("Keep Editing", "Düzenlemeye Devam Et"));
}

} // namespace vexo::app
