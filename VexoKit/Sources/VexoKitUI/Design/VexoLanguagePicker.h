// The two language controls every suite application can place: a titled menu picker and a compact capsule
// button with a menu. Both offer the system entry, a divider and the 37 languages; a choice changes the stored
// preference and is reported to the owner, who feeds the new language back.
#pragma once

#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

#include "VexoKit/Localization/VexoLanguage.h"

// Whether the stored preference follows the system; shared by a control's entries, GUI thread only.
class VexoLanguagePickerState : public QObject {
    Q_OBJECT

public:
    explicit VexoLanguagePickerState(QObject* parent = nullptr);

    bool isFollowingSystem() const { return isFollowingSystem_; }
    void setFollowingSystem(bool following);
    // Reads the stored preference again; signals only when the value changes.
    void syncFromDefaults();

signals:
    void isFollowingSystemChanged(bool following);

private:
    bool isFollowingSystem_;
};

// The system entry's text: "System Language (<native name of the system-resolved language>)".
QString vexoSystemLanguageMenuLabel(VexoLanguage language);
// A language entry's text: its display name with the native name isolated (U+2068 ... U+2069), so the
// direction of the native name's script stays inside it. The system entry's native name is isolated too.
QString vexoLanguageEntryText(VexoLanguage language);

class VexoLanguagePicker : public QWidget {
    Q_OBJECT

public:
    using OnSelect = std::function<void(VexoLanguage)>;

    // No title: "Language" / "Dil" in `language`.
    VexoLanguagePicker(const std::optional<QString>& title, VexoLanguage language, bool showTitle, OnSelect onSelect,
                       QWidget* parent = nullptr);

    VexoLanguage language() const { return language_; }
    void setLanguage(VexoLanguage language);
    VexoLanguagePickerState& state() { return *state_; }
    QComboBox* comboBox() const { return combo_; }
    QLabel* titleLabel() const { return title_; }

    // The combo's entries: 0 is the system entry, 1 the divider, then the languages of sortedCases().
    void choose(int index);

signals:
    void languageChanged(VexoLanguage language);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillEntries();
    void showSelection();

    VexoLanguage language_;
    bool explicitTitle_;
    OnSelect onSelect_;
    VexoLanguagePickerState* state_;
    QLabel* title_;
    QComboBox* combo_;
};

class VexoLanguageMenuButton : public QToolButton {
    Q_OBJECT

public:
    using OnSelect = std::function<void(VexoLanguage)>;

    VexoLanguageMenuButton(VexoLanguage language, OnSelect onSelect, QWidget* parent = nullptr);

    VexoLanguage language() const { return language_; }
    void setLanguage(VexoLanguage language);
    VexoLanguagePickerState& state() { return *state_; }
    QMenu* languageMenu() const { return menu_; }
    // The code painted beside the globe.
    QString shownCode() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void languageChanged(VexoLanguage language);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillMenu();
    void showChecks();
    QFont codeFont() const;

    VexoLanguage language_;
    OnSelect onSelect_;
    VexoLanguagePickerState* state_;
    QMenu* menu_;
    QActionGroup* group_ = nullptr;
};

// Sets the widget tree's locale from the language's tag ("pt-BR" gives pt_BR).
void vexoLocaleEnvironment(QWidget* widget, VexoLanguage language);
// Right to left for Arabic, Persian and Hebrew, left to right for every other language.
Qt::LayoutDirection vexoLayoutDirection(VexoLanguage language);
void vexoContentLayoutDirection(QWidget* widget, VexoLanguage language);
