// Choice of a child's daily Internet time: 24 entries from one hour a day to
// unlimited. The value of an entry is its index + 1 (hours a day); 24 means
// no limit.
#pragma once

#include <QComboBox>
#include <cstdint>

class KDComboBoxQuota : public QComboBox
{
    Q_OBJECT

public:
    explicit KDComboBoxQuota(QWidget *parent = nullptr);

    int getQuota() const;
    // 1 to 24 selects that value; anything else is ignored.
    void setQuota(uint8_t hours);

protected slots:
    void resetStyleSheet();

private:
    int backgroundColor;
    int fontColor;
    QString downArrowSource;
};
