#pragma once

#include "bodies/cardmessageparts.h"

// One element of a card message's body.
struct CardMessageItem
{
    QString tp; // "text", "mixed", "time", "file", "button" or "image"
    CardTextPart text;
    CardButtonPart button;
    CardImagePart image;
    CardImagePart l_img;
    CardImagePart r_img;
    CardTextPart c_text;
    CardTimePart time;
    CardFilePart file;
    // An element of a kind this client does not read, as the compact JSON it
    // came in, so that writing the card gives it back unchanged.
    QString json;
};

Q_DECLARE_METATYPE(CardMessageItem)
