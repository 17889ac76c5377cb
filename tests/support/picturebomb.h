#pragma once

#include <QByteArray>

// A PNG of a few hundred bytes whose header declares width x height pixels
// (8-bit grey): the size a whole decode would allocate, with the pixel data of
// its first row only. Readers that look at the header before decoding refuse
// it; one that decodes it whole allocates width x height bytes.
namespace PictureBomb {

QByteArray pngBytes(quint32 width, quint32 height);

} // namespace PictureBomb
