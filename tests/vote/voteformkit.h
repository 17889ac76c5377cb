#pragma once

// What the vote creation form's tests share: its controls by object name, the
// option editors in list order, typing and choosing as a user does, and
// pictures written to a folder.
#include "ciconbuttonex.h"
#include "clineeditex.h"
#include "comboboxex.h"
#include "cpushbuttoniconex.h"
#include "form/forcevotewidget.h"
#include "form/voteimgupload.h"
#include "pushbuttonex.h"
#include "votetestkit.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace VoteFormKit {

using VoteTestKit::kMe;

template<typename T = QWidget> T *part(const QWidget *owner, const char *name)
{
    return owner->findChild<T *>(QLatin1String(name));
}

inline QList<VoteImgUpLoad *> editors(const ForceVoteWidget *form)
{
    QList<VoteImgUpLoad *> list;
    QLayout *layout = form->findChild<QLayout *>(QStringLiteral("verticalLayout_8"));
    for (int index = 0; layout && index < layout->count(); ++index) {
        if (auto *editor = qobject_cast<VoteImgUpLoad *>(layout->itemAt(index)->widget()))
            list << editor;
    }
    return list;
}

inline CLineEditEx *optionEdit(const VoteImgUpLoad *editor)
{
    return part<CLineEditEx>(editor, "firstChoicelin");
}

// Typed key by key, so the edit's length limit applies as it does for a user;
// text beyond Latin-1 arrives at once, as an input method commits it.
inline void type(CLineEditEx *edit, const QString &text)
{
    edit->lineEdit()->clear();
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() < 0x7f && c != QLatin1Char('\n');
    if (latin)
        QTest::keyClicks(edit->lineEdit(), text);
    else
        edit->lineEdit()->insert(text);
}

inline void typeOption(VoteImgUpLoad *editor, const QString &text)
{
    type(optionEdit(editor), text);
}

inline QString placeholder(const VoteImgUpLoad *editor)
{
    return optionEdit(editor)->lineEdit()->placeholderText();
}

// The delete button the edit makes when first asked for; hidden while absent.
inline bool deleteShown(const VoteImgUpLoad *editor)
{
    const auto buttons = optionEdit(editor)->findChildren<CIconButtonEx *>();
    return !buttons.isEmpty() && buttons.first()->isVisibleTo(editor);
}

inline bool launchEnabled(const ForceVoteWidget *form)
{
    return part<PushButtonEx>(form, "forceVoteBtn")->isEnabled();
}

inline bool addEnabled(const ForceVoteWidget *form)
{
    return part<CPushButtonIconEx>(form, "addChoiceBtn")->findChild<QPushButton *>()->isEnabled();
}

// A row chosen in the popup list, as a click on it does.
inline void choose(ComboboxEx *combo, int row)
{
    combo->slot_clicked(combo->model()->index(row, 0));
}

inline QStringList items(const ComboboxEx *combo)
{
    QStringList texts;
    for (int row = 0; row < combo->count(); ++row)
        texts << combo->itemText(row);
    return texts;
}

inline bool visibleInForm(const QWidget *form, const char *name)
{
    return part(form, name)->isVisibleTo(const_cast<QWidget *>(form));
}

inline QString writePicture(const QString &path, const QSize &size = QSize(40, 30),
                            const char *format = "PNG")
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 40));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        picture.save(&file, format);
    return path;
}

// A file of exactly `bytes` bytes that begins as a real PNG.
inline QString writeSizedPicture(const QString &path, qint64 bytes)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    data = data.left(int(qMin<qint64>(bytes, data.size())));
    data.append(QByteArray(int(bytes - data.size()), '\0'));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

} // namespace VoteFormKit
