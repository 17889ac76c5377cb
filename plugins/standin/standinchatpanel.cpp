/*
 * Builds a small placeholder panel with a caption, a label for the chosen emoticon and two
 * buttons, and refreshes the label when a selection arrives. The panel connects no signals itself,
 * so its user has to wire the buttons through their accessors. The child widgets have the panel as
 * their parent and are deleted with it.
 */
#include "standinchatpanel.h"

#include "core/boundedimagereader.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The largest side of the chosen emoticon's picture on the panel.
const int kSelectionSide = 48;

} // namespace

StandinChatPanel::StandinChatPanel(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_emoticonButton(new QPushButton(QStringLiteral("☺"), this))
    , m_selection(new QLabel(this))
{
    // The stretches before the caption and after the selection share the spare height, which keeps
    // both in the middle and the buttons at the bottom.
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(caption, this);
    title->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(m_selection, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(m_emoticonButton, 0, Qt::AlignLeft);
    m_emoticonButton->setObjectName(QStringLiteral("emoticonButton"));
    m_emoticonButton->setFixedSize(32, 32);
    m_selection->setObjectName(QStringLiteral("emoticonSelection"));
    m_selection->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_calendarLink = new QPushButton(QStringLiteral("calendar"), this);
    m_calendarLink->setObjectName(QStringLiteral("calendarLink"));
    m_calendarLink->setFlat(true);
    m_calendarLink->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_calendarLink, 0, Qt::AlignLeft);
}

QPoint StandinChatPanel::pickerPoint() const
{
    // Worked out at each call, so the point follows a window that has been moved.
    return m_emoticonButton->mapToGlobal(QPoint(0, 0));
}

void StandinChatPanel::showSelection(const QString &code, const QString &picture)
{
    // The emoticon itself, as a chat input shows it; its code as the tip.
    // One that cannot be read shows as its code and path.
    const QPixmap shown = BoundedImageReader::readPixmap(picture);
    if (shown.isNull()) {
        // The tip of an earlier, readable emoticon would otherwise stay; setText replaces its
        // picture.
        m_selection->setToolTip(QString());
        m_selection->setText(code + QLatin1Char(' ') + picture);
        return;
    }
    const int side = kSelectionSide;
    // Pictures are only ever shrunk: 96 by 48 becomes 48 by 24, while 20 by 20 stays as it is.
    m_selection->setPixmap(shown.width() > side || shown.height() > side
                               ? shown.scaled(side, side, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation)
                               : shown);
    m_selection->setToolTip(code);
}
