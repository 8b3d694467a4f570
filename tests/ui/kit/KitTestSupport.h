// Shared by the kit's tests: the program's resources and texts, and a way to
// answer a modal dialog from inside its own event loop.
#pragma once

#include <QApplication>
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
            action(modal);
        }
    });
    poll->start();
}

} // namespace kittest
