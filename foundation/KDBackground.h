// Runs a blocking call (a web request with its retries, say) off the screen's
// thread and hands its result back to the screen's thread, so that a slow or
// absent peer never freezes a window.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <thread>
#include <type_traits>
#include <utility>

namespace KD {

// `work` runs on a thread of its own and must not touch widgets; `done` runs
// later on the thread of the application object, with the result, unless
// `context` was deleted meanwhile. The thread is not joined: a program that
// ends while a call waits does not wait for it.
template<class Work, class Done>
void runInBackground(QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    QPointer<QObject> guard(context);
    std::thread([guard, work = std::move(work), done = std::move(done)]() mutable {
        Result result = work();
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace KD
