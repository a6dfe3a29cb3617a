// The in-app preview window: one item of a list at a time (an image, a PDF, a sound or a film, a text, or
// the item's card), the list served by a data source; the arrow keys step through it, Space and Escape
// close the window. Closing only hides it, so its size is kept while the process runs.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <optional>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookContent.h"

class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class VexoGroundBackground;

namespace vexo::app {

class QuickLookCardView;
class QuickLookImageView;
class QuickLookMediaView;
class QuickLookWindow;

// Who says what the window shows; asked again at every reloadData().
class QuickLookDataSource {
public:
    virtual ~QuickLookDataSource() = default;
    virtual int numberOfPreviewItems(const QuickLookWindow& panel) const = 0;
    // The item at the index, or nothing when the index is negative or not below the count.
    virtual std::optional<QUrl> previewPanel(const QuickLookWindow& panel, int previewItemAt) const = 0;
};

class QuickLookWindow : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookWindow(QWidget* parent = nullptr);
    ~QuickLookWindow() override;

    // Not owned; it must outlive the window or be replaced first.
    void setDataSource(QuickLookDataSource* dataSource) { dataSource_ = dataSource; }
    QuickLookDataSource* dataSource() const { return dataSource_; }
    // The language of the window's own few words.
    void setLanguage(VexoLanguage language) { language_ = language; }

    // Shows the hidden window at the first item, raised and active; the content comes with reloadData().
    void showAtFirstItem();
    // Asks the data source again: the current index stays when it is still in the list, else the first
    // item is shown.
    void reloadData();

    int currentPreviewItemIndex() const { return currentIndex_; }
    // Steps to the item at `index`, when the list has one there.
    void setCurrentPreviewItemIndex(int index);
    // The item shown or being read, or nothing.
    std::optional<QUrl> currentPreviewItem() const { return currentItem_; }

    // What the window shows now; a card while an item is still being read.
    QuickLookContent::Kind shownKind() const { return shownKind_; }
    // Until the current item's view is on screen (a PDF is parsed after it was read).
    bool isLoading() const { return loading_; }
    const QuickLookContent& shownContent() const { return content_; }
    QuickLookCardView* cardView() const { return card_; }
    QuickLookMediaView* mediaView() const { return media_; }
    QPlainTextEdit* textView() const { return text_; }
    QPdfView* pdfView() const { return pdfView_; }
    QuickLookImageView* imageView() const { return image_; }

    static constexpr int kInitialWidth = 720;
    static constexpr int kInitialHeight = 540;

signals:
    // The current item's content is on screen (also when it fell back to its card).
    void previewShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadCurrentItem();
    void contentLoaded(int generation, const QuickLookContent& content);
    void showContent(const QuickLookContent& content);
    void showCard(const QuickLookContent& content);
    void showPdf(const QuickLookContent& content);
    void finishShowing(QuickLookContent::Kind kind);
    void releaseViews();

    QuickLookDataSource* dataSource_ = nullptr;
    VexoLanguage language_ = VexoLanguage::en;
    int currentIndex_ = 0;
    std::optional<QUrl> currentItem_;
    // Bumped at every load and at hiding, so a late result is dropped.
    int generation_ = 0;
    bool loading_ = false;
    QuickLookContent content_;
    QuickLookContent::Kind shownKind_ = QuickLookContent::Kind::card;

    VexoGroundBackground* ground_;
    QStackedWidget* stack_;
    QuickLookImageView* image_;
    QPdfView* pdfView_;
    QPointer<QPdfDocument> pdfDocument_;
    QuickLookMediaView* media_;
    QPlainTextEdit* text_;
    QuickLookCardView* card_;
    // One reader: stepping quickly through a list reads the items one after the other.
    QThreadPool loader_;
};

} // namespace vexo::app
