#pragma once

#include <optional>

// The like of a loaded post. The counter shows the loaded count with the loaded state taken
// out and the current one put in, so an unlike of a post loaded as liked shows one less,
// and it stays so when the row is built again. One like request runs at a time.
class ForumLikeState
{
public:
    // A post arrived: its count and whether the user likes it. A like still on its way
    // belongs to the earlier load and will not flip the new state.
    void load(int like, int liked);

    bool isLiked() const { return m_isLiked; }
    int shownCount() const;
    bool inFlight() const { return m_inFlight; }

    // A tap: the request to send (true to like, false to unlike) with its load, or none
    // while one is on its way.
    struct Request
    {
        bool like = true;
        int load = 0;
    };
    std::optional<Request> begin();
    // The request ended; on success the state flips (if the post was not reloaded since).
    void finish(const Request &request, bool success);

private:
    int m_loadedLike = 0;
    bool m_loadedLiked = false;
    bool m_isLiked = false;
    bool m_inFlight = false;
    int m_load = 0;
};
