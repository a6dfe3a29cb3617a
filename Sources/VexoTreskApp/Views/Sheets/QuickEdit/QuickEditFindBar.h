// Find and replace for the quick editor, under its text: find and replace fields, previous, next, replace,
// replace all (one undo step) and match case. Return finds the next match; Escape closes the bar.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"

class MonospaceCodeTextView;
class VexoStyledButton;

class QuickEditFindBar : public QWidget {
    Q_OBJECT

public:
    explicit QuickEditFindBar(MonospaceCodeTextView& editor, QWidget* parent = nullptr);

    void retranslate(VexoLanguage language);
    // Shows the bar with the focus in the find field, the editor's selection as the text to find.
    void openBar();
    // Hides the bar and gives the focus back to the editor.
    void closeBar();

    // Selects the next (or previous) match from the caret, wrapping round; false when there is none.
    bool findNext(bool backward = false);
    // Replaces the selected match, then selects the next one.
    void replaceCurrent();
    void replaceAll();

    QLineEdit* findField() const { return findField_; }
    QLineEdit* replaceField() const { return replaceField_; }
    QCheckBox* matchCase() const { return matchCase_; }
    VexoStyledButton* previousButton() const { return previous_; }
    VexoStyledButton* nextButton() const { return next_; }
    VexoStyledButton* replaceButton() const { return replace_; }
    VexoStyledButton* replaceAllButton() const { return replaceAll_; }

signals:
    // Replace all with a text to find: the owner replaces every match in one step.
    void replaceAllRequested(const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Qt::CaseSensitivity sensitivity() const;

    MonospaceCodeTextView& editor_;
    QLineEdit* findField_;
    QLineEdit* replaceField_;
    QCheckBox* matchCase_;
    VexoStyledButton* previous_;
    VexoStyledButton* next_;
    VexoStyledButton* replace_;
    VexoStyledButton* replaceAll_;
};
