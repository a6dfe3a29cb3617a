// Find and replace for the quick editor, under its text: find and replace fields, previous, next, replace,
// replace all (one undo step) and match case. Return finds the next match; Escape closes the bar.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <functional>

#include "VexoKit/Localization/VexoLanguage.h"

class QPlainTextEdit;
class VexoStyledButton;

class QuickEditFindBar : public QWidget {
public:
    // `replaceAllAction` takes the find text, the replacement and whether case matters, and replaces every match
    // in one step.
    QuickEditFindBar(QPlainTextEdit& editor,
                     std::function<void(const QString&, const QString&, Qt::CaseSensitivity)> replaceAllAction,
                     QWidget* parent = nullptr);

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Qt::CaseSensitivity sensitivity() const;

    QPlainTextEdit& editor_;
    std::function<void(const QString&, const QString&, Qt::CaseSensitivity)> replaceAllAction_;
    QLineEdit* findField_;
    QLineEdit* replaceField_;
    QCheckBox* matchCase_;
    VexoStyledButton* previous_;
    VexoStyledButton* next_;
    VexoStyledButton* replace_;
    VexoStyledButton* replaceAll_;
};
