#pragma once

#include <QCache>
#include <QDateTime>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints one pack row of the pack manager's lists: cover, name and
// introduction, then the row's button or its download bar, and a separator
// above every row but the first. While painting it stores the button's
// rectangle in the row, where the click handling reads it.
class CloudEmoticonManagerListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CloudEmoticonManagerListViewDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // A cover decoded once per file version: the path, its modification time
    // and size name the entry, so a cover rewritten on disk is read again.
    QPixmap cover(const QString &path) const;

    struct Cover
    {
        QDateTime modified;
        qint64 size = -1;
        QPixmap picture;
    };
    mutable QCache<QString, Cover> m_covers;
};
