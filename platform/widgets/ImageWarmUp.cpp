/*
 * Passes images from one worker thread to their taker through a map guarded by a lock. start()
 * enters each file without an image and launches the worker, which fills the entries in order and
 * signals after each. take() waits for its entry to be filled and removes it.
 */
#include "platform/widgets/ImageWarmUp.h"

#include <QHash>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/widgets/Resources.h"

namespace {

struct WarmUp
{
    std::mutex lock;
    std::condition_variable ready;
    // Every file asked for; no image yet while it is being read.
    QHash<QString, std::optional<QImage>> images;
    std::thread worker;

    // Destroying a std::thread that is still joinable ends the program.
    ~WarmUp() { join(); }
    void join()
    {
        if (worker.joinable())
            worker.join();
    }
};

WarmUp &warmUp()
{
    static WarmUp s;
    return s;
}

} // namespace

void ImageWarmUp::start(const QStringList &names)
{
    clear();
    QStringList files;
    for (const QString &name : names) {
        const QString file = Resources::path(name);
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    if (files.isEmpty())
        return;
    WarmUp &s = warmUp();
    {
        // Entered before the worker starts, so a take() right after start() waits instead of
        // finding nothing.
        std::lock_guard guard(s.lock);
        for (const QString &file : std::as_const(files))
            s.images.insert(file, std::nullopt);
    }
    s.worker = std::thread([files] {
        WarmUp &st = warmUp();
        for (const QString &file : files) {
            QImage image = Resources::imageAt(file);
            // Locked only after the slow read, so take() can fetch finished images meanwhile.
            std::lock_guard guard(st.lock);
            if (auto it = st.images.find(file); it != st.images.end())
                *it = std::move(image);
            st.ready.notify_all();
        }
    });
}

std::optional<QImage> ImageWarmUp::take(const QString &file)
{
    WarmUp &s = warmUp();
    std::unique_lock guard(s.lock);
    if (s.images.isEmpty() || !s.images.contains(file))
        return std::nullopt;
    // Also ends when the entry has gone, as when another take() of the same file got it first.
    s.ready.wait(guard, [&] {
        const auto it = s.images.constFind(file);
        return it == s.images.constEnd() || it->has_value();
    });
    const auto it = s.images.find(file);
    if (it == s.images.end())
        return std::nullopt;
    std::optional<QImage> image = std::move(*it);
    s.images.erase(it);
    return image;
}

void ImageWarmUp::clear()
{
    WarmUp &s = warmUp();
    // Joined before locking: the worker needs the lock to finish, so waiting with it held would
    // deadlock.
    s.join();
    std::lock_guard guard(s.lock);
    s.images.clear();
}
