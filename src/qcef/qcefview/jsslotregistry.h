#pragma once

#include <QMap>
#include <QString>

// The numbers views switch on for page function names: one table per page
// kind, each name numbered in its kind's binding order; 500 for a name a
// table does not hold. Built once, on the first instance() from any thread,
// and read only afterwards.
class JsSlotRegistry
{
public:
    static constexpr int kAbsent = 500;

    static JsSlotRegistry *instance();

    int chatViewSlotIndex(const QString &name) const;
    bool hasChatViewSlot(const QString &name) const;
    int chatRecordSlotIndex(const QString &name) const;
    bool hasChatRecordSlot(const QString &name) const;
    // The chat sub-pages share one numbering (9 belongs to no name).
    int announceSlotIndex(const QString &name) const;
    int userFormSlotIndex(const QString &name) const;
    int mergeMsgSlotIndex(const QString &name) const;
    int burnMsgSlotIndex(const QString &name) const;
    int chatSubSpareSlotIndex(const QString &name) const;
    bool hasChatSubSpareSlot(const QString &name) const;
    int forumSlotIndex(const QString &name) const;
    bool hasForumSlot(const QString &name) const;
    int dynamicSlotIndex(const QString &name) const;
    bool hasDynamicSlot(const QString &name) const;
    int favorDynamicSlotIndex(const QString &name) const;
    bool hasFavorDynamicSlot(const QString &name) const;
    int chatMsgLogSlotIndex(const QString &name) const;
    bool hasChatMsgLogSlot(const QString &name) const;
    int videoChatSlotIndex(const QString &name) const;
    bool hasVideoChatSlot(const QString &name) const;
    int nailMsgSlotIndex(const QString &name) const;
    bool hasNailMsgSlot(const QString &name) const;
    // Empty until fillMyUpcomingSlots, which nothing in the program runs.
    int myUpcomingSlotIndex(const QString &name) const;
    bool hasMyUpcomingSlot(const QString &name) const;
    int captchaSlotIndex(const QString &name) const;
    bool hasCaptchaSlot(const QString &name) const;
    int noseySlotIndex(const QString &name) const;
    bool hasNoseySlot(const QString &name) const;
    int liveQaSlotIndex(const QString &name) const;

    void fillMyUpcomingSlots();

    // The names of a table in number order, for checks against the page kinds.
    using Table = QMap<QString, int>;
    static QStringList namesInOrder(const Table &table);
    const Table &chatViewTable() const { return m_chatView; }
    const Table &chatRecordTable() const { return m_chatRecord; }
    const Table &announceTable() const { return m_announce; }
    const Table &userFormTable() const { return m_userForm; }
    const Table &mergeMsgTable() const { return m_mergeMsg; }
    const Table &burnMsgTable() const { return m_burnMsg; }
    const Table &chatSubSpareTable() const { return m_chatSubSpare; }
    const Table &forumTable() const { return m_forum; }
    const Table &dynamicTable() const { return m_dynamic; }
    const Table &favorDynamicTable() const { return m_favorDynamic; }
    const Table &chatMsgLogTable() const { return m_chatMsgLog; }
    const Table &videoChatTable() const { return m_videoChat; }
    const Table &nailMsgTable() const { return m_nailMsg; }
    const Table &myUpcomingTable() const { return m_myUpcoming; }
    const Table &captchaTable() const { return m_captcha; }
    const Table &noseyTable() const { return m_nosey; }
    const Table &liveQaTable() const { return m_liveQa; }

private:
    JsSlotRegistry();
    static int indexIn(const Table &table, const QString &name);
    // Numbers the names from the first number on.
    static void fill(Table *table, const QStringList &names, int first = 0);

    Table m_chatView;
    Table m_chatRecord;
    Table m_announce;
    Table m_userForm;
    Table m_mergeMsg;
    Table m_burnMsg;
    Table m_chatSubSpare;
    Table m_forum;
    Table m_dynamic;
    Table m_favorDynamic;
    Table m_chatMsgLog;
    Table m_videoChat;
    Table m_nailMsg;
    Table m_myUpcoming;
    Table m_captcha;
    Table m_nosey;
    Table m_liveQa;
};
