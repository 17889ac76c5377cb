#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

// The vote strip of the chat and feed panels' stand-ins: a launch button, on
// the chat panel a vote-centre button, and one button per vote card (those
// the fixture names and those the main program announces) showing its title
// and launcher. What the buttons ask of the main program goes out through
// `post` (code, payload).
class StandinVoteStrip : public QWidget
{
public:
    using Post = std::function<void(int code, const QByteArray &payload)>;

    // `launchCode` 4709 (a chat vote, with `roomId`) or 4708 (a circle vote);
    // `withCentre`: a "投票中心" button posting 4713.
    StandinVoteStrip(int launchCode, const QString &roomId, bool withCentre, Post post,
                     QWidget *parent = nullptr);

    // A card that posts 4712 (vote id, title) when clicked; once per vote id.
    void addCard(const QString &voteId, const QString &title, const QString &launcher);

private:
    Post m_post;
    QVBoxLayout *m_cards = nullptr;
};
