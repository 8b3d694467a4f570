// The program's button: flat, with a pointing hand while the pointer is over
// it and the button can be pressed.
#pragma once

#include <QPushButton>

class KDPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KDPushButton(QWidget *parent = nullptr);
};
