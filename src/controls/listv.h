#pragma once

#include <QListView>

class QStandardItemModel;

// Item data roles of the combo's rows.
namespace ListRoles {
constexpr int Text = Qt::UserRole + 17;    // the row's text
constexpr int Reply = Qt::UserRole + 109;  // the reply text of a quick-reply row
constexpr int Discard = Qt::UserRole + 13; // "can_not_del" keeps the row
} // namespace ListRoles

// The combo's popup list. In the plain mode (0) a press on a row chooses it;
// in the quick-reply mode (1) a press is reported by the area of the row it
// hit: the text, the edit glyph or the discard glyph. Any other mode leaves
// presses and moves to the base view.
class ListV : public QListView
{
    Q_OBJECT

public:
    enum Mode { PlainList = 0, QuickReplyList = 1 };

    explicit ListV(QWidget *parent = nullptr);

    void setTextRole(int role);
    void setListMode(int mode);
    int listMode() const { return m_listMode; }
    QString clickedText() const;
    void setClickedText(const QString &text);

    // The areas of a quick-reply row within its visual rectangle.
    static QRect textArea(const QRect &row);
    static QRect editArea(const QRect &row);
    static QRect discardArea(const QRect &row);

signals:
    // Declared for owners; the list itself never emits them.
    void signal_enterEditArea();
    void signal_enterThrowArea();
    void signal_pressTextArea(QModelIndex index);
    void signal_pressEditArea(QModelIndex index);
    void signal_pressThrowArea(QModelIndex index);

public slots:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pressQuickReply(const QModelIndex &index, const QPoint &position);
    QString quickReplyTip(const QModelIndex &index, const QPoint &position) const;

    int m_textRole = ListRoles::Text;
    QStandardItemModel *m_model = nullptr;
    QString m_clickedText;
    int m_listMode = PlainList;
    QString m_styleSheet;
};
