#pragma once

#include <QString>

// The favourited feed post page as the feed post manager sees it: the calls
// that put a rendered post, its comments and the pictures fetched later into
// the page. The feed post dialog is the page once the favourites panel shows
// it; tests put a recording page in its place.
class FavoriteDynamicPage
{
public:
    // How far the manager may go to reach the page: only a page that is
    // already shown, or one made for the call when there is none yet.
    enum class Reach { IfShown, CreateIfMissing };

    virtual ~FavoriteDynamicPage();

    virtual void showDynamicResult(const QString &html, const QString &postId, bool ok,
                                   QString lastId, bool noAccess)
        = 0;
    virtual void prependMessage(const QString &html) = 0;
    virtual void appendComment(const QString &key, const QString &html, const QString &elementId,
                               bool flag)
        = 0;
    virtual void refreshPic(const QString &name, const QString &url) = 0;
    virtual void updatePhoto(const QString &url, const QString &name) = 0;
    virtual void updateVedioImg(const QString &fileId, const QString &path) = 0;
    virtual void showUserAuthorityError(QString code) = 0;
};
