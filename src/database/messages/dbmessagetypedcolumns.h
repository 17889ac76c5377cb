#pragma once

#include "messages/dbmessagemember.h"

// Which members the typed columns of one message type take: extension1 to
// extension3, videoRotate and atlist.
struct DBMessageTypedColumns
{
    DBMessageMember extension1;
    DBMessageMember extension2;
    DBMessageMember extension3;
    DBMessageMember videoRotate;
    DBMessageMember atlist;
};
