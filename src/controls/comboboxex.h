#pragma once

#include <QModelIndex>
#include <QVariant>
#include <QWidget>

#include <memory>

class CIconButtonEx;
class ListV;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;

namespace Ui {
class ComboboxEx;
}

// The drop-down selector: a read-only edit with an arrow button that opens a
// popup list under it. Choosing a row shows its text, elided, and emits the
// signals of Qt's combo box. In the quick-reply mode the list reports presses
// on a row's text, edit glyph and discard glyph separately.
class ComboboxEx : public QWidget
{
    Q_OBJECT

public:
    explicit ComboboxEx(QWidget *parent = nullptr);
    ~ComboboxEx() override;

    void addItem(const QString &text, const QVariant &role);
    void addItems(const QStringList &texts);
    void insertItem(int row, const QString &text, const QVariant &role);
    void removeItem(int row);
    void removeItemsFrom(int row);

    int count() const;
    int currentIndex() const;
    QString currentText() const;
    QString itemText(int row) const;
    QVariant itemData(int row, int role) const;
    bool setItemData(int row, const QVariant &value, int role);
    void setItemText(int row, const QString &text);
    int findData(const QVariant &value, int role, Qt::MatchFlags flags) const;
    int findText(const QString &text, Qt::MatchFlags flags) const;

    void setLineEditText(const QString &text);
    void setTextRole(int role);
    void setListMode(int mode);
    void setPopupEnabled(bool enabled);
    void setDropButtonEnabled(bool enabled);
    void setPopupHeight(int height);
    void setVerticalScrollEnabled(bool on);
    void setFixedWidth(int width);
    void setWidth(int width);
    void setFont(const QFont &font);
    void setFrame(bool frame);
    void setMaxLength(int length);
    void setModelColumn(int column);

    QAbstractItemModel *model() const;
    QListView *view() const;
    QAbstractItemDelegate *itemDelegate() const;
    QModelIndex rootModelIndex() const;
    int modelColumnCount() const;
    bool isEditable() const;

    void applySkin();

signals:
    void activated(int row);
    void activated(QString text);
    void currentIndexChanged(int row);
    void currentIndexChanged(QString text);
    void highlighted(int row);
    void highlighted(QString text);
    void signal_pressEditArea(int row, QString reply);
    void signal_pressThrowArea(QString reply, int row);

public slots:
    void clear();
    void clearEditText();
    void setCurrentIndex(int row);
    void setEditText(const QString &text);
    void slot_pressThrowArea(QModelIndex index);
    void slot_pressEditArea(QModelIndex index);
    void slot_pressTextArea(QModelIndex index);
    void slot_editingFinished();
    void slot_clicked(QModelIndex index);
    void slot_activated(QModelIndex index);
    void slot_hovered(QModelIndex index);
    void slot_listViewShow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The drop button at its scaled size, and the edit's room for it.
    void keepDropButtonSize();
    bool isValidRow(int row) const;
    // The edit's width as its layout gives it.
    int editWidth() const;
    int programmaticElideWidth() const;
    void useTextRole(int role);
    void fitListToRows();
    void showChoice(const QString &text, int width);
    void emitChoice(int row, const QString &text);

    Ui::ComboboxEx *ui;
    std::unique_ptr<ListV> m_list;
    int m_textRole;
    bool m_popupEnabled = true;
    int m_currentRow = -1;
    CIconButtonEx *m_dropButton = nullptr;
    int m_elideWidth = -1; // none before the first setCurrentIndex
};
