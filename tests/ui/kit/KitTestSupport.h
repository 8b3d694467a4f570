// Shared by the kit's tests: the program's resources and texts, and a way to
// answer a modal dialog from inside its own event loop.
#pragma once

#include "KdTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kittest {

// Loads the shipped French texts (again, after a test that loaded others).
void loadShippedTexts();
// Loads the given document in place of the shipped one; the result of loading.
bool loadTexts(const QByteArray &xml);

// Runs action on the modal widget as soon as exec() has shown it.
inline void whenModalShown(std::function<void(QWidget *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            kdtest::onModal(modal, [&] { action(modal); });
        }
    });
    poll->start();
}

// Counts the close events a widget receives: each runs its close handling
// once more.
class CloseCounter : public QObject
{
public:
    explicit CloseCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        return false;
    }
};

} // namespace kittest
