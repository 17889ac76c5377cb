/*
 * Reads and writes the video card through matching tables of eight keys, mixing texts and
 * integers.
 */
#include "records/feed/dynamicvideoinfo.h"

#include "records/feed/dynamiccardjson.h"

// A real such as 12.7 is stored as 12 and a missing number as 0, replacing the old value. A number
// beyond 32 bits is refused, which leaves all eight members as they were, not just that one.
void DynamicVideoInfo::fromJson(const QString &json)
{
    DynamicCardJson::read(json,
                          { { "id", &id },
                            { "n", &n },
                            { "sz", &sz },
                            { "du", &du },
                            { "ro", &ro },
                            { "pid", &pid },
                            { "pn", &pn },
                            { "psz", &psz } });
}

QString DynamicVideoInfo::toJson(const DynamicVideoInfo &video)
{
    return DynamicCardJson::write({ { "id", &video.id },
                                    { "n", &video.n },
                                    { "sz", &video.sz },
                                    { "du", &video.du },
                                    { "ro", &video.ro },
                                    { "pid", &video.pid },
                                    { "pn", &video.pn },
                                    { "psz", &video.psz } });
}
