#pragma once

#include "recordkit.h"

#include <cstddef>

namespace RecordKit {

template<typename T> Record describe(std::initializer_list<Member> members)
{
    Record record;
    record.name = typeName<T>();
    record.size = sizeof(T);
    record.align = alignof(T);
    record.members = members;
    record.withDefault = [](const std::function<void(const void *)> &use) {
        T value;
        use(&value);
    };
    return record;
}

// Members are described from outside the record; offsetof on records with a
// base is what GCC computes for the plug-ins too.
#define M(T, member)                                                                               \
    RecordKit::Member                                                                              \
    {                                                                                              \
        QStringLiteral(#member), offsetof(T, member), sizeof(decltype(T::member)),                 \
            RecordKit::typeName<decltype(T::member)>()                                             \
    }

void addGeneratedRecords(QVector<Record> *records);
void addSharedRecordsII(QVector<Record> *records);
void addOrgAndAttentionRecords(QVector<Record> *records);

} // namespace RecordKit
