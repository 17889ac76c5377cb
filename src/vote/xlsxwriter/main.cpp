// tovane-xlsxwriter TARGET TEMPORARY: writes the workbook that XlsxDocument
// streams on standard input (export/xlsxframes.h) with libxlsxwriter, into
// TEMPORARY (a file in TARGET's folder), and renames it over TARGET once the
// workbook closed without error. Any frame it cannot take (unknown command,
// bad length, a cell outside the sheet, a stream that ends early) ends it
// with a non-zero status, TEMPORARY removed and TARGET untouched.
//
// libxlsxwriter lives in this program of its own because its zip calls would
// bind to QuaZip's minizip copies inside TovaneIM.
#include "export/xlsxframes.h"

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The exit status of the program. Inside Writer, Written also means that a frame was taken and
// reading goes on.
enum ExitStatus { Written = 0, Usage = 1, Malformed = 2, WriteFailed = 3, RenameFailed = 4 };

// fread() waits until the whole size has arrived, so a smaller count means the stream ended or
// failed. An empty payload counts as read.
bool readExactly(void *buffer, size_t size)
{
    return size == 0 || std::fread(buffer, 1, size, stdin) == size;
}

// Lowest byte first: 10 27 00 00 in hexadecimal is 0x2710, or 10000. Each byte is widened before
// the shift, since a plain int could overflow at 24 bits.
std::uint32_t u32At(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

std::uint16_t u16At(const unsigned char *bytes)
{
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

// The number of characters of well-formed UTF-8 without NUL, or -1.
long characterCount(const unsigned char *text, size_t size)
{
    long count = 0;
    for (size_t i = 0; i < size;) {
        const unsigned char lead = text[i];
        size_t length = 0;
        std::uint32_t code = 0;
        if (lead == 0)
            return -1;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return -1;
        }
        // The sequence would run past the end of the text.
        if (i + length > size)
            return -1;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80)
                return -1;
            // Each following byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9, one character
            // from two bytes.
            code = code << 6 | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by length. C0 80 decodes to 0, below
        // the 0x80 of two bytes, so this overlong form of NUL is refused. Surrogates and codes
        // above 0x10FFFF are refused too.
        const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        i += length;
        ++count;
    }
    return count;
}

// Owns the workbook and the temporary file for one run. run() reads the frames and hands each one
// except the end frame to take(); any failure just returns a status, and the destructor cleans up.
class Writer
{
public:
    Writer(const char *target, const char *temporary)
        : m_target(target)
        , m_temporary(temporary)
    {
        const std::string targetPath(target);
        const size_t slash = targetPath.rfind('/');
        // The slash is kept, so "/b.xlsx" gives "/" and not an empty folder; a bare "b.xlsx" gives
        // ".".
        m_folder = slash == std::string::npos ? std::string(".") : targetPath.substr(0, slash + 1);
    }

    ~Writer()
    {
        // Still set when run() stopped before workbook_close(); this frees the workbook without
        // writing it.
        if (m_workbook)
            lxw_workbook_free(m_workbook);
        // After the rename the temporary name is no longer this program's to remove.
        if (!m_renamed)
            std::remove(m_temporary);
    }

    int run()
    {
        // The magic is followed by one version byte, read together with it.
        char magic[sizeof(XlsxFrames::kMagic) + 1];
        if (!readExactly(magic, sizeof magic)
            || std::memcmp(magic, XlsxFrames::kMagic, sizeof XlsxFrames::kMagic) != 0
            || static_cast<std::uint8_t>(magic[4]) != XlsxFrames::kVersion)
            return fail(Malformed, "not a workbook stream");
        // The library's own temporary files go beside the target too.
        lxw_workbook_options options = {};
        // In this mode the library keeps just the current row in memory and writes out the earlier
        // ones, which is why take() refuses a row that goes back.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_folder.data();
        m_workbook = workbook_new_opt(m_temporary, &options);
        if (!m_workbook)
            return fail(WriteFailed, "cannot make the workbook");

        std::vector<unsigned char> payload;
        for (;;) {
            // One byte of command, then four bytes of payload length.
            unsigned char head[5];
            if (!readExactly(head, sizeof head))
                return fail(Malformed, "the stream ends before its end frame");
            const std::uint8_t command = head[0];
            const std::uint32_t length = u32At(head + 1);
            // Checked before the buffer grows, so a wrong length cannot ask for a huge allocation.
            if (length > XlsxFrames::kMaxPayload)
                return fail(Malformed, "frame longer than any frame");
            // One byte more for the NUL the library's texts end with.
            if (payload.size() < size_t(length) + 1)
                payload.resize(size_t(length) + 1);
            // Written for every frame, because the buffer is reused and may hold the bytes of a
            // longer one. For the same reason the frame's size is m_length, not payload.size().
            payload[length] = 0;
            m_length = length;
            if (!readExactly(payload.data(), length))
                return fail(Malformed, "frame longer than the stream");
            if (command == XlsxFrames::End) {
                // The end frame has to be empty and the last thing in the stream.
                if (length != 0 || std::fgetc(stdin) != EOF)
                    return fail(Malformed, "data after the end frame");
                break;
            }
            const int status = take(command, payload);
            if (status != Written)
                return status;
        }

        const lxw_error closed = workbook_close(m_workbook);
        // workbook_close() frees the workbook even when it reports an error, so the pointer is
        // cleared before the result is checked; otherwise the destructor would free it twice.
        m_workbook = nullptr;
        if (closed != LXW_NO_ERROR)
            return fail(WriteFailed, lxw_strerror(closed));
        // The file the user chose gets the usual mode, not the private one of
        // a temporary file.
        const mode_t mask = umask(0);
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 then
        // gives 0666 & ~022 = 0644.
        umask(mask);
        chmod(m_temporary, 0666 & ~mask);
        // Replaces an existing target in one step, so its name leads to either the old file or the
        // complete new one.
        if (std::rename(m_temporary, m_target) != 0)
            return fail(RenameFailed, "cannot replace the target");
        m_renamed = true;
        return Written;
    }

private:
    int take(std::uint8_t command, const std::vector<unsigned char> &payload)
    {
        switch (command) {
        case XlsxFrames::Sheet: {
            const long characters = characterCount(payload.data(), m_length);
            if (characters < 1 || characters > long(XlsxFrames::kMaxSheetNameCharacters))
                return fail(Malformed, "bad sheet name");
            // The library answers null for a name it does not accept, such as one already used.
            lxw_worksheet *sheet = workbook_add_worksheet(
                m_workbook, reinterpret_cast<const char *>(payload.data()));
            if (!sheet)
                return fail(Malformed, "sheet name refused");
            // Columns and cells that follow go to this newest sheet. Rows count from 1, so a last
            // row of 0 lets any valid row come first.
            m_sheets.push_back({ sheet, 0 });
            return Written;
        }
        case XlsxFrames::ColumnWidth: {
            // Two bytes of column and the eight bytes of a double.
            if (m_length != 10 || m_sheets.empty())
                return fail(Malformed, "bad column width");
            const std::uint16_t column = u16At(payload.data());
            double width = 0;
            std::uint64_t bits = 0;
            // Starts at the highest byte, since the lowest comes first in the stream; the bits are
            // then copied into the double unchanged.
            for (int k = 7; k >= 0; --k)
                bits = bits << 8 | payload[2 + k];
            std::memcpy(&width, &bits, sizeof width);
            // Written as a negation so that NaN, for which both comparisons are false, is refused
            // too.
            if (column < 1 || column > XlsxFrames::kMaxColumns || !(width >= 0 && width <= 255))
                return fail(Malformed, "column width outside the sheet");
            if (worksheet_set_column(m_sheets.back().sheet, column - 1, column - 1, width, nullptr)
                != LXW_NO_ERROR)
                return fail(Malformed, "column width refused");
            return Written;
        }
        case XlsxFrames::Cell: {
            // Four bytes of row and two of column; the text after them may be empty.
            if (m_length < 6 || m_sheets.empty())
                return fail(Malformed, "bad cell");
            const std::uint32_t row = u32At(payload.data());
            const std::uint16_t column = u16At(payload.data() + 4);
            OpenSheet &open = m_sheets.back();
            // Several cells may share a row, but rows must not go back: 1, 1, 3 pass, and a 2
            // after them is refused.
            if (row < 1 || row > XlsxFrames::kMaxRows || column < 1
                || column > XlsxFrames::kMaxColumns || row < open.lastRow)
                return fail(Malformed, "cell outside the sheet");
            const long characters = characterCount(payload.data() + 6, m_length - 6);
            if (characters < 0 || characters > long(XlsxFrames::kMaxCellCharacters))
                return fail(Malformed, "bad cell text");
            open.lastRow = row;
            // Stream positions count from 1 and the library's from 0. The text ends at the NUL
            // that run() placed, and characterCount() has refused any NUL inside it.
            if (worksheet_write_string(open.sheet, row - 1, column - 1,
                                       reinterpret_cast<const char *>(payload.data() + 6), nullptr)
                != LXW_NO_ERROR)
                return fail(Malformed, "cell refused");
            return Written;
        }
        case XlsxFrames::ActiveSheet: {
            if (m_length != 4)
                return fail(Malformed, "bad active sheet");
            const std::uint32_t number = u32At(payload.data());
            // Counts from 1 over the sheets added so far, so the sheet has to come before this
            // frame.
            if (number < 1 || number > m_sheets.size())
                return fail(Malformed, "no such sheet");
            worksheet_activate(m_sheets[number - 1].sheet);
            return Written;
        }
        default:
            return fail(Malformed, "unknown command");
        }
    }

    // Reports the reason on standard error and hands the status back, so a caller can return it
    // directly.
    int fail(int status, const char *why)
    {
        std::fprintf(stderr, "tovane-xlsxwriter: %s\n", why);
        return status;
    }

    struct OpenSheet
    {
        lxw_worksheet *sheet;
        std::uint32_t lastRow;
    };

    const char *m_target;
    const char *m_temporary;
    std::string m_folder;
    lxw_workbook *m_workbook = nullptr;
    std::vector<OpenSheet> m_sheets;
    std::uint32_t m_length = 0; // of the frame being taken
    bool m_renamed = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || !*argv[1] || !*argv[2]) {
        std::fprintf(stderr, "usage: tovane-xlsxwriter TARGET TEMPORARY < operations\n");
        return Usage;
    }
    // The stream comes through a pipe: read it in large pieces.
    static char buffer[1 << 16];
    // Has to come before the first read, and the buffer must last as long as stdin uses it, hence
    // static.
    std::setvbuf(stdin, buffer, _IOFBF, sizeof buffer);
    Writer writer(argv[1], argv[2]);
    // The writer is destroyed on the way out of main(), which removes the temporary file after a
    // failure.
    return writer.run();
}
