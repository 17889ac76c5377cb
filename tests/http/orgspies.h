/*
 * Watches a set of one client's signals through a spy for each, kept with its name in a single
 * list. The spies connect on construction, so create this object before making the call under
 * test. Check total() first: name() and arguments() describe one signal, and say nothing of others
 * that fired.
 */
#pragma once

#include "org/httporgfun.h"

#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QVariantList>

#include <memory>

// Every result signal of one HttpOrgFun, so a test can see that a call ended
// in exactly one of them, and which.
class OrgSpies
{
public:
    explicit OrgSpies(HttpOrgFun *client)
    {
        add(client, &HttpOrgFun::signal_searchOrgElements, "signal_searchOrgElements");
        add(client, &HttpOrgFun::searchOrgFail, "searchOrgFail");
        add(client, &HttpOrgFun::signal_locateOrgElements, "signal_locateOrgElements");
        add(client, &HttpOrgFun::signal_locateOrgFail, "signal_locateOrgFail");
        add(client, &HttpOrgFun::signal_noLocate, "signal_noLocate");
        add(client, &HttpOrgFun::signal_searchFinished, "signal_searchFinished");
        add(client, &HttpOrgFun::signal_fuzzySearchFail, "signal_fuzzySearchFail");
        add(client, &HttpOrgFun::signal_batchReturnFriendPresence,
            "signal_batchReturnFriendPresence");
    }

    int total() const
    {
        int count = 0;
        for (const auto &spy : m_spies)
            count += spy.second->count();
        return count;
    }
    // The name of the first signal emitted, and its arguments.
    QString name() const
    {
        // Searches in the order of the add() calls, not by time of emission; the two agree when
        // total() is 1.
        for (const auto &spy : m_spies) {
            if (!spy.second->isEmpty())
                return spy.first;
        }
        return QString();
    }
    QVariantList arguments() const
    {
        for (const auto &spy : m_spies) {
            if (!spy.second->isEmpty())
                return spy.second->first();
        }
        return {};
    }

private:
    // A template because the signals' pointer types differ. The spies are held by shared pointer
    // since a QSignalSpy, being a QObject, can't be copied into a list.
    template<typename Signal> void add(HttpOrgFun *client, Signal signal, const char *name)
    {
        m_spies.append({ QString::fromLatin1(name), std::make_shared<QSignalSpy>(client, signal) });
    }

    QList<QPair<QString, std::shared_ptr<QSignalSpy>>> m_spies;
};
