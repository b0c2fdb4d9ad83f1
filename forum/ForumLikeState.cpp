/*
 * Derives the shown like count from the loaded one and ties each request to its load by a counter.
 */
#include "forum/ForumLikeState.h"

#include <algorithm>

void ForumLikeState::load(int like, int liked)
{
    ++m_load;
    m_loadedLike = like;
    m_loadedLiked = liked != 0;
    m_isLiked = m_loadedLiked;
}

int ForumLikeState::shownCount() const
{
    // Loaded as 5 and liked, then unliked: 5 - 1 + 0 = 4. A negative result is shown as 0.
    return std::max(0, m_loadedLike - (m_loadedLiked ? 1 : 0) + (m_isLiked ? 1 : 0));
}

std::optional<ForumLikeState::Request> ForumLikeState::begin()
{
    if (m_inFlight)
        return std::nullopt;
    m_inFlight = true;
    return Request{!m_isLiked, m_load};
}

void ForumLikeState::finish(const Request &request, bool success)
{
    // Cleared on failure and for an outdated load too, or begin() would refuse every later tap.
    m_inFlight = false;
    if (success && request.load == m_load)
        m_isLiked = request.like;
}
