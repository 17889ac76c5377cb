#pragma once

#include <QStandardItem>
#include <QString>

#include <functional>

// One row of the favourites list. What lays the list out (kind, code, size
// hint, body kind, the line count of a row whose height depends on it) is set
// when the row is built; everything the row only shows (texts, head and
// picture, time) is filled the first time any of it is read, which is when
// the row is first painted or when its menu or a caller asks. So loading a
// long list costs little per row, and a row never shown never reads its
// pictures, asks the plug-ins or fetches anything.
//
// The roles of FavoriteRowRoles, the display text and the size hint live in
// plain members rather than in QStandardItem's list of variants; a value set
// before the fill (a download or head report) is kept by it.
class FavoriteRowItem : public QStandardItem
{
public:
    using Filler = std::function<void(FavoriteRowItem *row)>;

    // `filler` is called once, with the row, the first time a role that is
    // still unset is read; it fills the row through fill().
    explicit FavoriteRowItem(const Filler *filler);

    QVariant data(int role = Qt::UserRole + 1) const override;
    void setData(const QVariant &value, int role = Qt::UserRole + 1) override;
    int type() const override { return UserType + 368; }

    // Sets `role` unless it holds a value already, without telling the model:
    // the filler runs while the row is being read.
    void fill(int role, const QVariant &value);
    bool has(int role) const;

private:
    enum Slot {
        // Texts.
        KindSlot,
        AttachmentTypeSlot,
        HeadPathSlot,
        NameSlot,
        BodySlot,
        PicturePathSlot,
        TimeTextSlot,
        LinkSlot,
        ServiceCodeSlot,
        DisplaySlot,
        TextSlots,
        // Numbers.
        TextLinesSlot = TextSlots,
        BodyKindSlot,
        CodeSlot,
        NoShareSlot,
        PictureStampSlot,
        HeadStampSlot,
        SizeHintSlot,
        SlotCount
    };
    static int slotOf(int role);
    QVariant valueOf(int slot) const;
    // True when the slot changed.
    bool store(int slot, const QVariant &value);

    const Filler *m_filler;
    bool m_filled = false;
    quint32 m_set = 0; // bit per slot holding a value
    QString m_texts[TextSlots];
    qint64 m_numbers[SlotCount - TextSlots] = {};
};
