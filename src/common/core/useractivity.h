#pragma once

// What the presence logic asks of the desktop: seconds since the user's last
// input and whether a full-screen program is in front. The platform answers
// unless another source is set (tests install one they control).
class UserActivity
{
public:
    virtual ~UserActivity();

    // 0 when unknown.
    virtual int idleSeconds() = 0;
    virtual bool fullScreenAppInFront() = 0;

    // The source in use; never null.
    static UserActivity *current();
    // Not owned; null restores the platform's source. GUI thread only.
    static void setCurrent(UserActivity *activity);
};
