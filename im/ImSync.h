#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

#include "im/ImTypes.h"

// Waits for an asynchronous IM operation, for the screens that fetch synchronously on a
// background queue. The operation is started on the main thread, where the client lives;
// off the main thread the caller blocks until the completion, on it a local event loop
// runs until then.
template <class T>
std::pair<T, ImError> imWait(const std::function<void(ImCompletion<T>)> &start)
{
    struct State
    {
        std::pair<T, ImError> result;
        bool finished = false;
        QSemaphore done;
        QEventLoop *loop = nullptr;
    };
    auto state = std::make_shared<State>();
    const auto complete = [state](const T &value, const ImError &error) {
        state->result = {value, error};
        state->finished = true;
        if (state->loop)
            state->loop->quit();
        state->done.release();
    };
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        start(complete);
        if (!state->finished) {
            QEventLoop loop;
            state->loop = &loop;
            loop.exec();
            state->loop = nullptr;
        }
        return state->result;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [start, complete] { start(complete); }, Qt::QueuedConnection);
    // The completion needs the main thread's event loop: once the application is closing it
    // never comes, and the application would wait for this thread for ever.
    while (!state->done.tryAcquire(1, 50)) {
        if (QCoreApplication::closingDown() || !QCoreApplication::instance())
            return {T{}, ImError(ImErrorCode::General)};
    }
    return state->result;
}

inline ImError imWaitDone(const std::function<void(ImDone)> &start)
{
    return imWait<bool>([start](ImCompletion<bool> done) {
               start([done](const ImError &error) { done(!error, error); });
           })
        .second;
}
