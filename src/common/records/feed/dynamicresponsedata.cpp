/*
 * Defines the status record's special members as memberwise defaults, so a copy carries the cards
 * and nested replies too.
 */
#include "records/feed/dynamicresponsedata.h"

DynamicResponseData::DynamicResponseData() = default;
DynamicResponseData::DynamicResponseData(const DynamicResponseData &other) = default;
DynamicResponseData &DynamicResponseData::operator=(const DynamicResponseData &other) = default;
DynamicResponseData::~DynamicResponseData() = default;

void DynamicResponseData::setPhotoName(const QString &name)
{
    photoName = name;
}
