/*
 * Builds the connect sheet: a chip for each protocol prefix given, the address field, an error
 * line, up to kShownRecentServers recent-server rows, and Cancel and Connect. The address lives in
 * local_.serverAddress. Chips and recent rows change it through setAddress, which keeps the field,
 * the state and the chip highlight in step, while typing updates the state and the chips directly.
 * Connecting asks the view model: an error is kept and shown, and success emits closed. Recent
 * rows are rebuilt when the model's list changes, and texts are redone on settings changes.
 */
#include "VexoTreskApp/Views/Sheets/ConnectToServer/ConnectToServerSheetView.h"

#include <QSignalBlocker>

#include <algorithm>

#include "VexoKit/Platform/NetworkMount.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"
#include "VexoTreskApp/Views/Sheets/ConnectToServer/RecentServerRowButton.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

std::string ConnectToServerSheetView::replacingScheme(const std::string& address, const std::string& prefix)
{
    const std::size_t separator = address.find("://");
    return prefix + (separator == std::string::npos ? address : address.substr(separator + 3));
}

// Only the address is lowercased, and the prefix is compared as given, so a prefix containing an
// uppercase letter never lights its chip.
bool ConnectToServerSheetView::chipIsActive(const std::string& address, const std::string& prefix)
{
    // ASCII only: the user's locale must not turn "I" into a dotless "ı".
    return vexo::pathtext::asciiLowercased(address).starts_with(prefix);
}

ConnectToServerSheetView::ConnectToServerSheetView(TreskModelSignals& modelSignals,
                                                   std::vector<std::string> protocolPrefixes, QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 14, kPadding, parent)
    , viewModel_(modelSignals.model())
    , protocolPrefixes_(std::move(protocolPrefixes))
    , modelSignals_(&modelSignals)
{
    setObjectName(QStringLiteral("connectServerSheet"));
    title_ = addTitleRow(QStringLiteral("externaldrive.connected.to.line.below.fill"), TreskVisualStyle::cyanGlow(),
                         19, true, 10);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(6);
    // chips_[i] is built from protocolPrefixes_[i]. refreshChips depends on that pairing.
    for (const std::string& prefix : protocolPrefixes_) {
        auto* chip = new VexoStyledButton(qs(prefix), VexoGlassButtonStyle{false}, this);
        chip->setObjectName(qs(prefix));
        chip->setLabelFont(vexoMonospacedFont(11, QFont::DemiBold));
        connect(chip, &QAbstractButton::clicked, this,
                [this, prefix] { setAddress(replacingScheme(local_.serverAddress, prefix)); });
        chipRow->addWidget(chip, 0, Qt::AlignVCenter);
        chips_.push_back(chip);
    }
    chipRow->addStretch(1);
    column()->addLayout(chipRow);

    auto* fieldPanel = new SheetPanel(vexoColorWithOpacity(Qt::black, 0.32), 8, vexoColorWithOpacity(TreskVisualStyle::accent(), 0.6), 1,
                                      this);
    auto* fieldLayout = new QVBoxLayout(fieldPanel);
    fieldLayout->setContentsMargins(10, 10, 10, 10);
    addressField_ = new QLineEdit(fieldPanel);
    addressField_->setObjectName(QStringLiteral("serverAddress"));
    addressField_->setFrame(false);
    addressField_->setFont(vexoMonospacedFont(13));
    addressField_->setPlaceholderText(QString::fromUtf8(kAddressPlaceholder));
    addressField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    {
        QPalette palette = addressField_->palette();
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, VexoGlassTokens::textMuted());
        addressField_->setPalette(palette);
    }
    fieldLayout->addWidget(addressField_);
    // textEdited fires only for the user's own edits, not for setText. Typing therefore updates
    // state and chips here without going through setAddress.
    connect(addressField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        local_.serverAddress = text.toStdString();
        refreshChips();
    });
    connect(addressField_, &QLineEdit::returnPressed, this, [this] { connectNow(); });
    column()->addWidget(fieldPanel);

    errorLabel_ = textLabel(vexoSystemFont(VexoTextStyle::caption), TreskVisualStyle::danger(), this);
    errorLabel_->setObjectName(QStringLiteral("connectError"));
    errorLabel_->setWordWrap(true);
    column()->addWidget(errorLabel_);

    recentSection_ = new QWidget(this);
    recentSection_->setObjectName(QStringLiteral("recentServers"));
    auto* recentLayout = new QVBoxLayout(recentSection_);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->setSpacing(4);
    recentHeading_ = textLabel(vexoSystemFont(9.5, QFont::Bold), VexoGlassTokens::textMuted(), recentSection_);
    recentLayout->addWidget(recentHeading_);
    column()->addWidget(recentSection_);
    column()->addStretch(1);

    cancel_ = secondaryButton(QString(), this);
    cancel_->setObjectName(QStringLiteral("cancelConnect"));
    // Cancel only asks the host to close; nothing is sent to the model.
    connect(cancel_, &QAbstractButton::clicked, this, &ConnectToServerSheetView::closed);
    connect_ = primaryButton(QString(), this);
    connect_->setObjectName(QStringLiteral("connectServer"));
    connect(connect_, &QAbstractButton::clicked, this, [this] { connectNow(); });
    addButtonRow({}, {cancel_, connect_}, 8);

    // Starts from the default empty address. refreshError hides the label because there is no
    // message yet. The recent rows and the texts are then filled before the model's change signal
    // is connected.
    setAddress(local_.serverAddress);
    refreshError();
    rebuildRecentRows();
    retranslate();
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
        } else if (property == StudioProperty::recentServerURLs) {
            rebuildRecentRows();
        }
    });
}

ConnectToServerSheetView::~ConnectToServerSheetView() = default;

// The field is rewritten only when its text differs, which leaves the cursor alone when a chip
// produces the same address. The blocker silences the field's signals during that write.
void ConnectToServerSheetView::setAddress(const std::string& address)
{
    local_.serverAddress = address;
    const QString text = qs(address);
    if (addressField_->text() != text) {
        const QSignalBlocker blocker(addressField_);
        addressField_->setText(text);
    }
    refreshChips();
}

void ConnectToServerSheetView::refreshChips()
{
    for (std::size_t index = 0; index < chips_.size(); ++index) {
        chips_[index]->setButtonStyle(VexoGlassButtonStyle{chipIsActive(local_.serverAddress, protocolPrefixes_[index])});
    }
}

// With no message the label is hidden, and value_or("") also empties its text.
void ConnectToServerSheetView::refreshError()
{
    errorLabel_->setVisible(local_.errorMessage.has_value());
    errorLabel_->setText(qs(local_.errorMessage.value_or("")));
}

// Deletes the previous rows, which removes them from the layout, while the heading stays in place.
// It then adds rows for at most the first kShownRecentServers entries in the model's order. The
// whole section is hidden when the model's list is empty.
void ConnectToServerSheetView::rebuildRecentRows()
{
    for (RecentServerRowButton* row : recentRows_) {
        delete row;
    }
    recentRows_.clear();
    const std::vector<std::string>& recent = *viewModel_.recentServerURLs;
    const std::size_t shown = std::min<std::size_t>(recent.size(), kShownRecentServers);
    auto* layout = static_cast<QVBoxLayout*>(recentSection_->layout());
    for (std::size_t index = 0; index < shown; ++index) {
        auto* row = new RecentServerRowButton(qs(recent[index]), recentSection_);
        // The address is copied into the lambda so a click still has it after the model's list
        // changes.
        const std::string address = recent[index];
        // Fills the field only; connecting stays the user's choice.
        connect(row, &QAbstractButton::clicked, this, [this, address] { setAddress(address); });
        layout->addWidget(row);
        recentRows_.push_back(row);
    }
    recentSection_->setVisible(!recent.empty());
}

// A returned string is an error: it is stored in local_ and shown, and the sheet stays open.
// nullopt means the model accepted the address, and the sheet asks to close.
void ConnectToServerSheetView::connectNow()
{
    const std::optional<std::string> error = viewModel_.connectToNetworkServer(local_.serverAddress);
    if (error) {
        local_.errorMessage = *error;
        refreshError();
        return;
    }
    emit closed();
}

// The GVfs mount folder path is inserted unchanged into both the English and the Turkish subtitle.
void ConnectToServerSheetView::retranslate()
{
    const auto text = [this](const std::string& en, const std::string& tr) { return qs(viewModel_.text(en, tr)); };
    title_.title->setText(text("Connect to Network Server", "Ağ Sunucusuna Bağlan"));
    // GVfs's mount folder stands where the shares appear.
    const std::string folder = vexo::mounts::gvfsMountFolder();
    title_.subtitle->setText(text("Mount SMB/CIFS, AFP, NFS, or SFTP shares directly into " + folder,
                                  "SMB/CIFS, AFP, NFS veya SFTP paylaşımlarını doğrudan " + folder
                                      + " altına bağlayın"));
    recentHeading_->setText(text("RECENT SERVERS", "SON SUNUCULAR"));
    cancel_->setText(text("Cancel", "İptal"));
    connect_->setText(text("Connect", "Bağlan"));
}

} // namespace vexo::app
