/*
 * Keeps one replaceable query for the whole process: setQuery swaps it, and queryUser empties the
 * caller's list before running it, or logs a warning and returns false while none is installed.
 */
#include "clouduserlookup.h"

#include "log/clogmanger.h"

namespace CloudUserLookup {

namespace {

std::function<bool(QStringList *)> &installed()
{
    static std::function<bool(QStringList *)> query;
    return query;
}

} // namespace

bool queryUser(QStringList *fields)
{
    fields->clear();
    if (installed())
        return installed()(fields);
    IMLOG_WARN << "cloud-disk user query: no cloud-disk client, the record stays empty";
    return false;
}

void setQuery(std::function<bool(QStringList *)> query)
{
    installed() = std::move(query);
}

} // namespace CloudUserLookup
