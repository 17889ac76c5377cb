/*
 * Stores a list row's data compactly and has it filled on first need. Known roles map to slots,
 * texts in one array and numbers in another, with one bit of m_set telling whether a slot has a
 * value; other roles go to QStandardItem. Reading an unset slot runs the filler once, which
 * supplies values through fill, while setData is for changes that views must hear about.
 */
#include "list/favoriterowitem.h"

#include "list/favoriterowroles.h"

#include <QSize>

using namespace FavoriteRowRoles;

FavoriteRowItem::FavoriteRowItem(const Filler *filler)
    : m_filler(filler)
{ }

int FavoriteRowItem::slotOf(int role)
{
    // Slots below TextSlots index m_texts and the others, less TextSlots, m_numbers. -1 sends the
    // role to the base class.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return DisplaySlot;
    case Qt::SizeHintRole:
        return SizeHintSlot;
    case Kind:
        return KindSlot;
    case AttachmentType:
        return AttachmentTypeSlot;
    case TextLines:
        return TextLinesSlot;
    case BodyKind:
        return BodyKindSlot;
    case HeadPath:
        return HeadPathSlot;
    case Name:
        return NameSlot;
    case Body:
        return BodySlot;
    case PicturePath:
        return PicturePathSlot;
    case TimeText:
        return TimeTextSlot;
    case Link:
        return LinkSlot;
    case Code:
        return CodeSlot;
    case ServiceCode:
        return ServiceCodeSlot;
    case NoShare:
        return NoShareSlot;
    case PictureStamp:
        return PictureStampSlot;
    case HeadStamp:
        return HeadStampSlot;
    default:
        return -1;
    }
}

bool FavoriteRowItem::has(int role) const
{
    // Unlike data, this never starts the fill, so fill code can ask it freely.
    const int slot = slotOf(role);
    return slot >= 0 ? (m_set & (1u << slot)) != 0 : QStandardItem::data(role).isValid();
}

QVariant FavoriteRowItem::valueOf(int slot) const
{
    if (!(m_set & (1u << slot)))
        return QVariant();
    if (slot < TextSlots)
        return m_texts[slot];
    const qint64 number = m_numbers[slot - TextSlots];
    switch (slot) {
    case TextLinesSlot:
    case BodyKindSlot:
        return int(number);
    case NoShareSlot:
        return number != 0;
    case SizeHintSlot:
        // Undoes the packing in store: width in the upper 32 bits, height in the lower. 300 by 80
        // is kept as 300 * 2^32 + 80.
        return QSize(int(number >> 32), int(number & 0xffffffff));
    default:
        return number;
    }
}

bool FavoriteRowItem::store(int slot, const QVariant &value)
{
    const quint32 bit = 1u << slot;
    // An invalid value unsets the slot, and the result tells whether there was anything to remove.
    if (!value.isValid()) {
        const bool had = m_set & bit;
        m_set &= ~bit;
        if (slot < TextSlots)
            m_texts[slot].clear();
        else
            m_numbers[slot - TextSlots] = 0;
        return had;
    }
    if (slot < TextSlots) {
        const QString text = value.toString();
        if ((m_set & bit) && m_texts[slot] == text)
            return false;
        m_texts[slot] = text;
    } else {
        qint64 number = 0;
        if (slot == SizeHintSlot) {
            const QSize size = value.toSize();
            number = (qint64(size.width()) << 32) | quint32(size.height());
        } else if (slot == NoShareSlot) {
            number = value.toBool();
        } else {
            number = value.toLongLong();
        }
        if ((m_set & bit) && m_numbers[slot - TextSlots] == number)
            return false;
        m_numbers[slot - TextSlots] = number;
    }
    m_set |= bit;
    return true;
}

QVariant FavoriteRowItem::data(int role) const
{
    const int slot = slotOf(role);
    if (slot < 0)
        return QStandardItem::data(role);
    if (!(m_set & (1u << slot)) && !m_filled && m_filler) {
        // Reading a row's data is how a view shows it; the fill is the row's
        // own content, so it is done here, once.
        auto *row = const_cast<FavoriteRowItem *>(this);
        // Set before the call, so that a read of an unset role inside the filler returns an empty
        // value instead of starting the fill again.
        row->m_filled = true;
        (*m_filler)(row);
    }
    return valueOf(slot);
}

void FavoriteRowItem::setData(const QVariant &value, int role)
{
    const int slot = slotOf(role);
    if (slot < 0) {
        QStandardItem::setData(value, role);
        return;
    }
    // Storing an equal value sends no signal, which spares the views a repaint.
    if (store(slot, value))
        emitDataChanged();
}

void FavoriteRowItem::fill(int role, const QVariant &value)
{
    const int slot = slotOf(role);
    if (slot < 0) {
        QStandardItem::setData(value, role);
        return;
    }
    // The first value wins, and for slots no change is signaled, as the fill may run while a view
    // is reading the row.
    if (!(m_set & (1u << slot)))
        store(slot, value);
}
