#pragma once

#include <cstdint>

// The operations of one workbook as XlsxDocument hands them to the
// tovane-xlsxwriter helper on its standard input: the magic bytes, then
// frames of a command byte, a 32-bit little-endian payload length and the
// payload, closed by an End frame. Rows and columns count from 1; texts are
// UTF-8 without NUL.
namespace XlsxFrames {

inline constexpr char kMagic[4] = { 'T', 'V', 'X', 'L' };
inline constexpr std::uint8_t kVersion = 1;

enum Command : std::uint8_t {
    Sheet = 1, // the sheet's name; the new sheet takes the frames that follow
    ColumnWidth = 2, // u16 column, then the width as a little-endian IEEE double
    Cell = 3, // u32 row, u16 column, then the text; rows of a sheet never go back
    ActiveSheet = 4, // u32 sheet number, from 1
    End = 5, // no payload; nothing may follow
};

// Excel's limits, which the helper holds every frame to.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;
inline constexpr std::uint32_t kMaxCellCharacters = 32767;
inline constexpr std::uint32_t kMaxSheetNameCharacters = 31;
// No payload is longer: a cell's header and its text at four bytes a character.
inline constexpr std::uint32_t kMaxPayload = 6 + 4 * kMaxCellCharacters;

} // namespace XlsxFrames
