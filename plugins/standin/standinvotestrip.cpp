/*
 * Shows a row of action buttons above a growing column of vote cards and turns each click into an
 * event code with a payload, sent through the stored callback. Values a click needs are copied
 * into its connection, so they stay as they were when the button was made.
 */
#include "standinvotestrip.h"

#include <QDataStream>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

StandinVoteStrip::StandinVoteStrip(int launchCode, const QString &roomId, bool withCentre,
                                   Post post, QWidget *parent)
    : QWidget(parent)
    , m_post(std::move(post))
{
    setObjectName(QStringLiteral("voteStrip"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *actions = new QHBoxLayout;
    auto *launch = new QPushButton(QStringLiteral("发起投票"), this);
    launch->setObjectName(QStringLiteral("voteLaunchButton"));
    connect(launch, &QPushButton::clicked, this, [this, launchCode, roomId] {
        QByteArray payload;
        // Only 4709 carries the room id; with another code, such as 4708, the payload stays empty.
        if (launchCode == 4709) {
            QDataStream out(&payload, QIODevice::WriteOnly);
            out << roomId;
        }
        m_post(launchCode, payload);
    });
    actions->addWidget(launch);
    if (withCentre) {
        auto *centre = new QPushButton(QStringLiteral("投票中心"), this);
        centre->setObjectName(QStringLiteral("voteCentreButton"));
        connect(centre, &QPushButton::clicked, this, [this] { m_post(4713, QByteArray()); });
        actions->addWidget(centre);
    }
    actions->addStretch();
    layout->addLayout(actions);
    m_cards = new QVBoxLayout;
    layout->addLayout(m_cards);
}

void StandinVoteStrip::addCard(const QString &voteId, const QString &title, const QString &launcher)
{
    const QString name = QStringLiteral("voteCard_") + voteId;
    // The object name serves as the register of cards: a second call with the same id finds the
    // button and returns, so the first title and launcher stay.
    if (voteId.isEmpty() || findChild<QPushButton *>(name))
        return;
    // The two-argument arg() fills both places in one pass, so a title containing "%2" is shown as
    // it is.
    auto *card = new QPushButton(QStringLiteral("%1 · %2").arg(title, launcher), this);
    card->setObjectName(name);
    connect(card, &QPushButton::clicked, this, [this, voteId, title] {
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The receiver must read the id first, then the title.
        out << voteId << title;
        m_post(4712, payload);
    });
    m_cards->addWidget(card);
}
