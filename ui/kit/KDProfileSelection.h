// The protection-level chooser: a list of the six levels a parent can give,
// the level's picture and a description of what it allows. It only selects;
// its owner hears of every change through profileChanged() and reads the
// level back.
#pragma once

#include "KDCodeTables.h"

#include <QWidget>
#include <cstdint>

namespace Ui {
class KDProfileSelection;
}

class KDProfileSelection : public QWidget
{
    Q_OBJECT

public:
    explicit KDProfileSelection(QWidget *parent = nullptr);
    ~KDProfileSelection() override;

    KD::UserLevel getProfileLevel() const;
    // Stores the level and makes its item current; a level without an item
    // (0, 7) is stored while the shown item stays.
    void setProfileLevel(KD::UserLevel level);
    void setSelectionDisabled(bool disabled);
    // The button shows the current item's text, a space and the given text.
    void setRecommendedText(const QString &text);
    void setStyleColors(int textColor, int backgroundColor);
    void updateComboStyle(bool update);
    void extendHeight(int pixels);
    void extendWidth(int pixels);

    // The common-text keys of a level's name and description and its picture;
    // empty where the level has none (0 has none at all, 7 no picture).
    static QString levelTextKey(KD::UserLevel level);
    static QString levelImage(KD::UserLevel level, bool disabled);
    static QString levelDescriptionKey(KD::UserLevel level);

signals:
    void profileChanged();

public slots:
    void on_comboBoxProfileList_currentIndexChanged(int index);
    void on_pushButtonCurrentProfile_clicked();
    void loadProfileImage();
    void loadProfileInformation();

private:
    void fillProfileList();
    void styleList(const QString &arrowImage);

    Ui::KDProfileSelection *ui;
    uint8_t level = KD::LevelUndefined;
    bool disabled = false;
};
