/*
 * Builds the feedback composer: a header, a grid of kind chips, the contact and message fields,
 * the screenshots card, an error row and a footer. A receipt card replaces the form once a note is
 * sent. Every edit and button press writes into the shared VexoFeedbackSheetState rather than into
 * the widgets, and the state's changed signal runs syncFromState, which copies the whole state
 * back into the widgets. Sending calls VexoFeedbackService::submit, waits for the outcome on a
 * detached thread and posts it back into the state. The state is held by shared pointer so that
 * this pending job can keep it after the sheet is gone.
 */
#include "VexoKitUI/Design/VexoFeedbackSheet.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMimeDatabase>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <thread>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoBrandMark.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFeedbackPasteboard.h"
#include "VexoKitUI/Design/VexoFeedbackScreenshotFile.h"
#include "VexoKitUI/Design/VexoFeedbackSheetParts.h"
#include "VexoKitUI/Design/VexoLanguagePicker.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace {

using namespace VexoFeedbackSheetParts;

QFont captionFont(QFont::Weight weight = QFont::Normal) { return vexoSystemFont(VexoTextStyle::caption, weight); }

// One kind of note in the kinds grid; exactly one chip is selected.
class KindChip : public QAbstractButton {
public:
    // The object name carries the kind's id, so each chip can be found by name.
    KindChip(VexoFeedbackKind kind, QColor accent, VexoLanguage language) : kind_(kind), accent_(accent)
    {
        setText(QString::fromStdString(VexoFeedbackKinds::title(kind, language)));
        setObjectName(QString::fromStdString("kindChip-" + VexoFeedbackKinds::id(kind)));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Repaints only on a real change; syncFromState calls this for every chip on each state
    // change.
    void setSelected(bool selected)
    {
        if (selected != selected_) {
            selected_ = selected;
            update();
        }
    }
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        // Padding on both sides, the symbol, the gap and the text. With a text advance of 60, the
        // width is ceil(20 + 13 + 8 + 60) = 101; the height is 16 plus the taller of the symbol
        // and a text line.
        return {static_cast<int>(std::ceil(2 * kPadX + kSymbol + kGap + metrics.horizontalAdvance(text()))),
                static_cast<int>(std::ceil(2 * kPadY + std::max(kSymbol, metrics.height())))};
    }
    // The tiny minimum width lets the grid columns shrink below the text; paintEvent then elides
    // the label.
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF bounds = QRectF(rect());
        // A pressed chip is drawn at reduced opacity.
        if (isDown()) {
            painter.setOpacity(0.8);
        }
        painter.fillPath(vexoContinuousRoundedRect(bounds, 10),
                         selected_ ? VexoGlassTokens::surface3() : VexoGlassTokens::surface1());
        painter.strokePath(vexoInsideBorderPath(bounds, 10, 1),
                           QPen(selected_ ? vexoColorWithOpacity(accent_, 0.85) : VexoGlassTokens::borderSubtle(), 1));
        // In right-to-left layouts the symbol moves to the right edge and the label takes the
        // space to its left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF inner = bounds.adjusted(kPadX, kPadY, -kPadX, -kPadY);
        const double symbolX = rtl ? inner.right() - kSymbol : inner.left();
        painter.drawImage(QRectF(symbolX, inner.center().y() - kSymbol / 2, kSymbol, kSymbol),
                          VexoSymbols::image(QString::fromStdString(VexoFeedbackKinds::symbolName(kind_)), kSymbol,
                                             selected_ ? accent_ : VexoGlassTokens::textSecondary(), devicePixelRatioF()));
        const QRectF label = rtl ? inner.adjusted(0, 0, -(kSymbol + kGap), 0) : inner.adjusted(kSymbol + kGap, 0, 0, 0);
        painter.setFont(labelFont());
        painter.setPen(Qt::white);
        // Elided to the label rect, so a narrow chip cuts its text with an ellipsis instead of
        // overflowing.
        const QString shown = QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, label.width());
        painter.drawText(label, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    static constexpr double kPadX = 10;
    static constexpr double kPadY = 8;
    static constexpr double kSymbol = 13;
    static constexpr double kGap = 8;

    // The selected chip's text is bolder; sizeHint measures with the same font, so the hint
    // follows the selection.
    QFont labelFont() const { return captionFont(selected_ ? QFont::DemiBold : QFont::Medium); }

    VexoFeedbackKind kind_;
    QColor accent_;
    bool selected_ = false;
};

// The details editor asks for its minimum height only; the page's free space goes below the form.
class DetailsEditor : public QPlainTextEdit {
public:
    // The 105 matches the minimum height that buildFieldsCard sets on the editor.
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), 105}; }
};

// A rounded fill behind the widget's children.
class FilledPanel : public QWidget {
public:
    FilledPanel(QColor fill, double radius, std::optional<QColor> border = std::nullopt)
        : fill_(fill), radius_(radius), border_(border)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        painter.fillPath(vexoContinuousRoundedRect(bounds, radius_), fill_);
        // The border is optional; without one, only the fill is drawn.
        if (border_) {
            painter.strokePath(vexoInsideBorderPath(bounds, radius_, 1), QPen(*border_, 1));
        }
    }

private:
    QColor fill_;
    double radius_;
    std::optional<QColor> border_;
};

// A label on its own rounded fill, padded inside it.
class ChipLabel : public QLabel {
public:
    ChipLabel(QColor fill, double radius) : fill_(fill), radius_(radius) { setTextFormat(Qt::PlainText); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // Scoped so this painter ends before QLabel::paintEvent opens its own on the same
            // widget; the fill then lies under the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), radius_), fill_);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor fill_;
    double radius_;
};

// Stacks the widgets top to bottom with no margins; the returned widget has no parent until the
// caller places it.
QWidget* column(int spacing, std::initializer_list<QWidget*> widgets)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : widgets) {
        layout->addWidget(child);
    }
    return widget;
}

QLineEdit* lineEdit(const QString& placeholder, const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    return field;
}

void setEditorText(QLineEdit* field, const std::string& value)
{
    const QString wanted = QString::fromStdString(value);
    // Only a different value is written. Text the user just typed, which reached the state and
    // comes back here, is not set again, so the cursor stays put and no extra textChanged is
    // emitted.
    if (field->text() != wanted) {
        field->setText(wanted);
    }
}

std::string errorDescription(const std::exception_ptr& error)
{
    // Rethrows to recover the type: a VexoFeedbackError gives its localized text, any other
    // std::exception its what(), and anything else a fixed message. Handlers are tried in order,
    // so the specific type comes first.
    try {
        std::rethrow_exception(error);
    } catch (const VexoFeedbackError& failure) {
        return failure.localizedDescription();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

VexoFeedbackSheet::VexoFeedbackSheet(std::string appName, VexoAppVersion version, VexoProductPalette palette,
                                     VexoLanguage language, std::optional<std::string> baseURL, OnClose onClose,
                                     QWidget* parent)
    : QWidget(parent),
      appName_(std::move(appName)),
      version_(std::move(version)),
      palette_(palette),
      language_(language),
      baseURL_(std::move(baseURL)),
      onClose_(std::move(onClose)),
      state_(std::make_shared<VexoFeedbackSheetState>())
{
    vexoContentLayoutDirection(this, language_);
    setMinimumSize(560, 540);

    // The ground and the scroll area share cell 0,0, so the scrolling page is drawn over the
    // background.
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(new VexoGroundBackground(palette_), 0, 0);

    scroll_ = new QScrollArea;
    scroll_->setObjectName("feedbackScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(20, 20, 20, 20);
    pageColumn->setSpacing(16);
    pageColumn->addWidget(buildHeader());

    form_ = new QWidget;
    form_->setObjectName("composerForm");
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(14);
    formColumn->addWidget(buildKindsCard());
    formColumn->addWidget(buildFieldsCard());
    screenshots_ = new VexoFeedbackScreenshotsCard(language_);
    formColumn->addWidget(screenshots_);
    formColumn->addWidget(buildErrorRow());
    formColumn->addWidget(buildFooter());
    pageColumn->addWidget(form_);
    pageColumn->addWidget(buildReceiptCard());
    // Takes the space left over in a tall window, so the form and the receipt stay at the top.
    pageColumn->addStretch(1);
    scroll_->setWidget(page);
    // The scroll area fills what it is given; the ground must show through.
    page->setAutoFillBackground(false);
    layers->addWidget(scroll_, 0, 0);

    connect(screenshots_, &VexoFeedbackScreenshotsCard::pasteRequested, this, &VexoFeedbackSheet::pasteFromClipboard);
    connect(screenshots_, &VexoFeedbackScreenshotsCard::chooseRequested, this,
            &VexoFeedbackSheet::pickScreenshotsFromDisk);
    // Removal goes through the state; the card's strip follows on the next sync.
    connect(screenshots_, &VexoFeedbackScreenshotsCard::removeRequested, this,
            [this](const std::string& id) { state_->removeScreenshot(id); });

    // Escape closes the sheet only when a close callback was given, and it fires while focus is
    // anywhere inside the sheet.
    if (onClose_) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, [this] { onClose_(); });
    }

    // Connected before the first sync; the direct call fills the widgets from the state as
    // constructed.
    connect(state_.get(), &VexoFeedbackSheetState::changed, this, &VexoFeedbackSheet::syncFromState);
    syncFromState();
}

VexoFeedbackSheet::~VexoFeedbackSheet() = default;

QString VexoFeedbackSheet::text(std::string_view en, std::string_view tr) const
{
    return VexoFeedbackSheetParts::text(en, tr, language_);
}

QWidget* VexoFeedbackSheet::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Falls back to the current app's mark when the name matches no known identity.
    const auto identity = VexoAppIdentities::resolve(appName_);
    auto* mark = new VexoBrandMark(28, identity ? VexoBrandMarkStyle::app(*identity) : VexoBrandMarkStyle::currentApp());
    row->addWidget(mark, 0, Qt::AlignTop);

    const QString app = QString::fromStdString(appName_);
    auto* title = plainLabel(text("We continuously improve our programs by listening to you",
                                  "Sizi dinleyerek programlarımızı sürekli geliştiriyoruz"),
                             vexoSystemFont(16, QFont::Bold), Qt::white, true);
    title->setObjectName("headerTitle");
    // The Turkish sentence is written whole, with the app name at its start; the English one puts
    // the name after its opening words.
    const QString subtitleText = language_ == VexoLanguage::tr
        ? app + QString::fromUtf8(" içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program fikriniz mi "
                                  "var? E-postanız ve ekran görüntüsüyle bize yazın.")
        : QString::fromStdString(vexoText("Spotted a bug in ", "", language_)) + app
            + QString::fromStdString(vexoText(", have a feature wish, or a new app idea? Share your email and an "
                                              "optional screenshot.",
                                              "", language_));
    auto* subtitle = plainLabel(subtitleText, captionFont(), VexoGlassTokens::textSecondary(), true);
    subtitle->setObjectName("headerSubtitle");
    row->addWidget(column(4, {title, subtitle}), 1, Qt::AlignTop);

    // The close button is created only with a close callback.
    if (onClose_) {
        auto* close = new VexoSymbolButton("xmark.circle.fill", 18, VexoGlassTokens::textSecondary());
        close->setFocusPolicy(Qt::TabFocus);
        close->setFixedSide(18);
        close->setPressedOpacity(0.6);
        close_ = close;
        close_->setObjectName("closeButton");
        connect(close_, &QAbstractButton::clicked, this, [this] { onClose_(); });
        row->addWidget(close_, 0, Qt::AlignTop);
    }
    return header;
}

QWidget* VexoFeedbackSheet::buildKindsCard()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(plainLabel(text("What is this about?", "Konu türü"), captionFont(QFont::DemiBold),
                                 VexoGlassTokens::textSecondary()));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int index = 0;
    // The four kinds fill a two-column grid in this order. index / 2 is the row and index % 2 the
    // column, so bug and feature share the first row and newApp and general the second.
    for (VexoFeedbackKind kind : {VexoFeedbackKind::bug, VexoFeedbackKind::feature, VexoFeedbackKind::newApp,
                                  VexoFeedbackKind::general}) {
        auto* chip = new KindChip(kind, VexoProductPalettes::accentColor(palette_), language_);
        // The click only sets the kind in the state; the chip's selected look comes from
        // syncFromState.
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { state_->setKind(kind); });
        grid->addWidget(chip, index / 2, index % 2);
        // Kept by kind, so syncFromState can mark the chip that matches the state.
        chips_[kind] = chip;
        ++index;
    }
    layout->addLayout(grid);
    return new VexoGlassCard(14, 14, content);
}

QWidget* VexoFeedbackSheet::buildFieldsCard()
{
    const QFont labelFont = captionFont(QFont::DemiBold);
    auto labeled = [&](const QString& label, QWidget* field) {
        return column(4, {plainLabel(label, labelFont, VexoGlassTokens::textSecondary()), field});
    };
    email_ = lineEdit(text("you@example.com", "siz@example.com"), "emailField");
    senderName_ = lineEdit(text("Optional", "Opsiyonel"), "senderNameField");
    subject_ = lineEdit(text("Summarize in one line…", "Konuyu tek cümlede özetleyin…"), "subjectField");

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* identityRow = new QHBoxLayout;
    identityRow->setSpacing(10);
    identityRow->addWidget(labeled(text("Your Email *", "E-posta Adresiniz *"), vexoGlassInputField(email_, 6, 7, 4)), 1);
    identityRow->addWidget(
        labeled(text("Name (optional)", "Adınız (opsiyonel)"), vexoGlassInputField(senderName_, 6, 7, 4)), 1);
    layout->addLayout(identityRow);
    layout->addWidget(labeled(text("Short Title *", "Kısa Başlık *"), vexoGlassInputField(subject_, 6, 7, 4)));

    message_ = new DetailsEditor;
    message_->setObjectName("messageEditor");
    message_->setFrameShape(QFrame::NoFrame);
    message_->setFont(vexoSystemFont(13));
    message_->setMinimumHeight(105);
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Tab moves focus to the next control instead of typing a tab character.
    message_->setTabChangesFocus(true);
    message_->viewport()->setAutoFillBackground(false);
    QPalette editorPalette = message_->palette();
    // The transparent base lets the FilledPanel behind the editor show as its background.
    editorPalette.setColor(QPalette::Base, Qt::transparent);
    editorPalette.setColor(QPalette::Text, VexoGlassTokens::textPrimary());
    message_->setPalette(editorPalette);
    auto* editorFrame = new FilledPanel(VexoGlassTokens::surface1(), 8, VexoGlassTokens::borderSubtle());
    auto* editorLayout = new QVBoxLayout(editorFrame);
    editorLayout->setContentsMargins(6, 6, 6, 6);
    editorLayout->addWidget(message_);
    layout->addWidget(labeled(text("Details *", "Detaylar / Fikriniz *"), editorFrame));

    // Each field writes its whole text into the state on every change; syncFromState writes it
    // back only when it differs.
    connect(email_, &QLineEdit::textChanged, this, [this](const QString& value) { state_->setEmail(value.toStdString()); });
    connect(senderName_, &QLineEdit::textChanged, this,
            [this](const QString& value) { state_->setSenderName(value.toStdString()); });
    connect(subject_, &QLineEdit::textChanged, this,
            [this](const QString& value) { state_->setSubject(value.toStdString()); });
    connect(message_, &QPlainTextEdit::textChanged, this,
            [this] { state_->setMessage(message_->toPlainText().toStdString()); });
    return new VexoGlassCard(14, 14, content);
}

QWidget* VexoFeedbackSheet::buildErrorRow()
{
    errorRow_ = new FilledPanel(vexoColorWithOpacity(VexoGlassTokens::danger(), 0.22), 10);
    errorRow_->setObjectName("errorRow");
    auto* row = new QHBoxLayout(errorRow_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(symbolLabel("exclamationmark.triangle.fill", 13, VexoGlassTokens::warning()), 0, Qt::AlignVCenter);
    errorLabel_ = plainLabel({}, captionFont(), Qt::white, true);
    errorLabel_->setObjectName("errorLabel");
    row->addWidget(errorLabel_, 1, Qt::AlignVCenter);
    // Hidden until syncFromState sees an error message.
    errorRow_->hide();
    return errorRow_;
}

QWidget* VexoFeedbackSheet::buildFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    browser_ = new VexoStyledButton(text("Open in Browser", "Tarayıcıda Aç"), VexoGlassButtonStyle{false});
    browser_->setObjectName("browserButton");
    browser_->setSymbolName("safari");
    browser_->setLabelFont(captionFont());
    connect(browser_, &QAbstractButton::clicked, this, [this] {
        // Opens with the kind selected at the moment of the click.
        VexoFeedbackService::openInBrowser(appName_, version_, state_->kind(), language_, baseURL_);
    });
    row->addWidget(browser_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* versionLabel = plainLabel(QString::fromStdString(appName_ + " v" + version_.shortVersion),
                                    vexoMonospacedFont(VexoTextStyle::caption2), VexoGlassTokens::textMuted());
    versionLabel->setObjectName("versionLabel");
    row->addWidget(versionLabel, 0, Qt::AlignVCenter);
    send_ = new VexoFeedbackProminentButton(text("Send Feedback", "Geri Bildirimi Gönder"),
                                            VexoProductPalettes::accentColor(palette_));
    send_->setObjectName("sendButton");
    connect(send_, &QAbstractButton::clicked, this, &VexoFeedbackSheet::submitFeedback);
    row->addWidget(send_, 0, Qt::AlignVCenter);
    return footer;
}

QWidget* VexoFeedbackSheet::buildReceiptCard()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* thanks = new QHBoxLayout;
    thanks->setSpacing(8);
    thanks->addWidget(symbolLabel("checkmark.seal.fill", 22, VexoGlassTokens::success()), 0, Qt::AlignVCenter);
    thanks->addWidget(plainLabel(text("Thank you for sharing!", "Zaman ayırıp yazdığınız için teşekkürler!"),
                                 vexoSystemFont(VexoTextStyle::headline, QFont::Bold), Qt::white, true),
                      1, Qt::AlignVCenter);
    layout->addLayout(thanks);

    receiptMessage_ = plainLabel({}, vexoSystemFont(VexoTextStyle::callout), VexoGlassTokens::textSecondary(), true);
    receiptMessage_->setObjectName("receiptMessage");
    layout->addWidget(receiptMessage_);

    auto* codes = new QHBoxLayout;
    codes->setSpacing(10);
    auto* chip = new ChipLabel(VexoGlassTokens::surface2(), 8);
    chip->setObjectName("referenceChip");
    chip->setFont(vexoMonospacedFont(VexoTextStyle::caption, QFont::Bold));
    setTextColor(chip, VexoGlassTokens::textPrimary());
    chip->setContentsMargins(10, 5, 10, 5);
    chip->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reference_ = chip;
    codes->addWidget(reference_, 0, Qt::AlignVCenter);
    attachments_ = plainLabel({}, captionFont(), VexoGlassTokens::textSecondary());
    attachments_->setObjectName("attachmentsCount");
    codes->addWidget(attachments_, 0, Qt::AlignVCenter);
    codes->addStretch(1);
    layout->addLayout(codes);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    sendAnother_ = new VexoStyledButton(text("Send Another Note", "Yeni Bildirim Gönder"), VexoGlassButtonStyle{false});
    sendAnother_->setObjectName("sendAnotherButton");
    sendAnother_->setLabelFont(captionFont());
    connect(sendAnother_, &QAbstractButton::clicked, this, &VexoFeedbackSheet::startNewNote);
    actions->addWidget(sendAnother_, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    if (onClose_) {
        done_ = new VexoFeedbackProminentButton(text("Done", "Tamam"), VexoProductPalettes::accentColor(palette_));
        done_->setObjectName("doneButton");
        connect(done_, &QAbstractButton::clicked, this, [this] { onClose_(); });
        actions->addWidget(done_, 0, Qt::AlignVCenter);
    }
    layout->addLayout(actions);

    receipt_ = new VexoGlassCard(20, 14, content);
    receipt_->setObjectName("receiptCard");
    // Shown instead of the form once the state holds a receipt.
    receipt_->hide();
    return receipt_;
}

void VexoFeedbackSheet::syncFromState()
{
    const VexoFeedbackSheetState& state = *state_;
    // Only the chip whose kind equals the state's kind ends up selected.
    for (const auto& [kind, chip] : chips_) {
        static_cast<KindChip*>(chip)->setSelected(kind == state.kind());
    }
    setEditorText(email_, state.email());
    setEditorText(senderName_, state.senderName());
    setEditorText(subject_, state.subject());
    const QString message = QString::fromStdString(state.message());
    // Same reasoning as setEditorText: setPlainText would reset the cursor and emit textChanged
    // again.
    if (message_->toPlainText() != message) {
        message_->setPlainText(message);
    }
    screenshots_->setState(state.statusHint(), state.screenshots());

    errorLabel_->setText(state.errorMessage() ? QString::fromStdString(*state.errorMessage()) : QString());
    errorRow_->setVisible(state.errorMessage().has_value());

    // While submitting, the send button is disabled and busy, which blocks a second submit until
    // the outcome arrives.
    send_->setEnabled(!state.isSubmitting());
    send_->setBusy(state.isSubmitting());
    send_->setText(state.isSubmitting() ? text("Sending…", "Gönderiliyor…")
                                        : text("Send Feedback", "Geri Bildirimi Gönder"));
    // The two labels differ in length, so the layout is asked to measure the button again.
    send_->updateGeometry();

    // The receipt fields are rewritten only when there is a receipt; otherwise they keep their
    // last text while hidden.
    if (const auto& receipt = state.receipt()) {
        receiptMessage_->setText(QString::fromStdString(receipt->message));
        reference_->setText(text("Reference", "Takip Kodu") + ": " + QString::fromStdString(receipt->referenceCode));
        attachments_->setText(QString::fromUtf8("\U0001F4F7 ") + QString::number(receipt->attachmentsCount));
        // The camera count shows only for one or more attachments.
        attachments_->setVisible(receipt->attachmentsCount >= 1);
    }
    // The form and the receipt card are never visible together.
    form_->setVisible(!state.receipt().has_value());
    receipt_->setVisible(state.receipt().has_value());
}

void VexoFeedbackSheet::startNewNote()
{
    // Clears the receipt, which brings the form back, along with the subject, message, attachments
    // and error. The kind, email and name stay for the next note.
    state_->setReceipt(std::nullopt);
    state_->setSubject({});
    state_->setMessage({});
    state_->setScreenshots({});
    state_->setErrorMessage(std::nullopt);
}

void VexoFeedbackSheet::submitFeedback()
{
    // Clears the previous error, then marks the state as submitting so syncFromState disables the
    // send button.
    state_->setErrorMessage(std::nullopt);
    state_->setSubmitting(true);
    // Everything the request needs is read from the state here, on the GUI thread.
    auto pending = VexoFeedbackService::submit(appName_, version_, state_->kind(), state_->email(), state_->senderName(),
                                               state_->subject(), state_->message(), state_->screenshots(), language_,
                                               baseURL_, vexo::http::Client());
    // The wait happens off the GUI thread; the outcome, with the state, travels back in one posted job, so the
    // state outlives a closed sheet until then and is released on the GUI thread.
    std::thread([pending = std::move(pending), state = state_]() mutable {
        std::optional<VexoFeedbackReceipt> receipt;
        std::exception_ptr failure;
        // Any exception from the wait is kept as an exception_ptr and turned into text on the GUI
        // thread.
        try {
            receipt = pending.get();
        } catch (...) {
            failure = std::current_exception();
        }
        QCoreApplication* application = QCoreApplication::instance();
        // Without an application instance there is no event loop to post to, and the outcome is
        // dropped.
        if (application == nullptr) {
            return;
        }
        // Queued onto the application object, so the job runs on the thread that owns it and
        // touches the state only there.
        QMetaObject::invokeMethod(
            application,
            [state = std::move(state), receipt = std::move(receipt), failure = std::move(failure)] {
                // Submitting ends in both cases. A receipt swaps the form for the receipt card,
                // and a failure shows in the error row.
                state->setSubmitting(false);
                if (receipt) {
                    state->setReceipt(*receipt);
                } else {
                    state->setErrorMessage(errorDescription(failure));
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void VexoFeedbackSheet::pasteFromClipboard()
{
    state_->setErrorMessage(std::nullopt);
    // The count is checked before reading the clipboard, so a full list reports too many
    // screenshots without touching the clipboard.
    if (static_cast<std::int64_t>(state_->screenshots().size()) >= VexoFeedbackService::maxScreenshots) {
        state_->setErrorMessage(
            VexoFeedbackError::tooManyScreenshots(VexoFeedbackService::maxScreenshots).localizedDescription());
        return;
    }
    auto screenshot = VexoFeedbackPasteboard::readScreenshotFromPasteboard();
    // An empty clipboard is not an error; it shows a status hint under the card header.
    if (!screenshot) {
        state_->setStatusHint(vexoText("No image found on the clipboard right now. Take a screenshot first, then "
                                       "click Paste.",
                                       "Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan "
                                       "Yapıştır'a tıklayın.",
                                       language_));
        return;
    }
    // Clipboard images are checked against the byte limit here, while files are bounded inside
    // VexoFeedbackScreenshotFile::read. The limit is shown in whole megabytes by integer division,
    // so 10,485,760 bytes read as 10.
    if (static_cast<std::int64_t>(screenshot->data.size()) > VexoFeedbackService::maxScreenshotBytes) {
        state_->setErrorMessage(VexoFeedbackError::screenshotTooLarge(VexoFeedbackService::maxScreenshotBytes / (1024 * 1024))
                                    .localizedDescription());
        return;
    }
    state_->appendScreenshot(std::move(*screenshot));
    state_->setStatusHint(vexoText("Screenshot pasted from clipboard.", "Panodaki ekran görüntüsü eklendi.", language_));
}

void VexoFeedbackSheet::pickScreenshotsFromDisk()
{
    state_->setErrorMessage(std::nullopt);
    QFileDialog dialog(this);
    dialog.setObjectName("screenshotFileDialog");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList types{"image/png", "image/jpeg", "image/webp", "image/gif"};
    dialog.setMimeTypeFilters(types);
    // The four types at once come first, so every allowed file shows without choosing a filter.
    QStringList patterns;
    const QMimeDatabase mimeDatabase;
    for (const QString& type : types) {
        for (const QString& pattern : mimeDatabase.mimeTypeForName(type).globPatterns()) {
            if (!patterns.contains(pattern)) {
                patterns << pattern;
            }
        }
    }
    if (!patterns.isEmpty()) {
        // The combined filter, with duplicate patterns removed, is placed before the per-type
        // filters that setMimeTypeFilters made.
        dialog.setNameFilters(QStringList{patterns.join(' ')} + dialog.nameFilters());
    }
    // exec runs the dialog modally; a cancel leaves the attachments as they were.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QStringList files = dialog.selectedFiles();
    for (const QString& file : files) {
        // Checked before each file. With three attached and four chosen, two are added, then the
        // error is set and the rest are dropped.
        if (static_cast<std::int64_t>(state_->screenshots().size()) >= VexoFeedbackService::maxScreenshots) {
            state_->setErrorMessage(
                VexoFeedbackError::tooManyScreenshots(VexoFeedbackService::maxScreenshots).localizedDescription());
            return;
        }
        // encodeName turns the path into the file system's local 8-bit form before it becomes a
        // std::string.
        auto result = VexoFeedbackScreenshotFile::read(QFile::encodeName(file).toStdString());
        switch (result.kind) {
        case VexoFeedbackScreenshotFile::ReadResult::Kind::added:
            state_->appendScreenshot(std::move(*result.screenshot));
            break;
        // A too-large file sets the error, but the loop goes on with the remaining files.
        case VexoFeedbackScreenshotFile::ReadResult::Kind::tooLarge:
            state_->setErrorMessage(
                VexoFeedbackError::screenshotTooLarge(VexoFeedbackService::maxScreenshotBytes / (1024 * 1024))
                    .localizedDescription());
            break;
        // Unreadable, non-regular or empty files are left out without a message.
        case VexoFeedbackScreenshotFile::ReadResult::Kind::skipped:
            break;
        }
    }
}
