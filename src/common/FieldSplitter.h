#pragma once

namespace halvik {

// How a comma and line text falls into fields; plot files and Halvik.INI
// split alike.
//
// A field ends at a comma or at the end of a line: CR LF, or a lone CR or LF.
// Spaces and tabs before a field are skipped; blanks at its end stay. A field
// that begins with a double quote runs to the closing quote, commas and line
// ends included; the quotes and whatever follows the closing quote up to the
// comma or line end are dropped, and a quote without its pair runs to the end
// of the data. An empty line is one empty field. The end of the data ends the
// last field; a field is there whenever any byte is left, so a text that ends
// in a comma has no empty field after it, while one that ends in blanks does.

[[nodiscard]] constexpr bool IsFieldDelimiter(int c)
{
    return c == ',' || c == '\r' || c == '\n';
}

[[nodiscard]] constexpr bool IsFieldBlank(int c)
{
    return c == ' ' || c == '\t';
}

// Reads one field from `bytes`, which has int Peek() (the next byte as 0 to
// 255, or -1 at the end of the data) and void Take() (passes that byte), and
// hands the field's text to `keep` a char at a time while keep returns true.
// Leaves `bytes` at the start of the next field. False, having read nothing,
// when no data is left.
template <typename Bytes, typename Keep>
bool SplitField(Bytes& bytes, Keep&& keep)
{
    int c = bytes.Peek();
    if (c < 0)
        return false;
    while (IsFieldBlank(c)) {
        bytes.Take();
        c = bytes.Peek();
    }

    bool wanted = true; // keep still takes bytes
    if (c == '"') {
        bytes.Take();
        for (c = bytes.Peek(); c >= 0 && c != '"'; c = bytes.Peek()) {
            if (wanted)
                wanted = keep(char(c));
            bytes.Take();
        }
        wanted = false; // the closing quote and what follows it
    }
    for (; c >= 0 && !IsFieldDelimiter(c); c = bytes.Peek()) {
        if (wanted)
            wanted = keep(char(c));
        bytes.Take();
    }
    // A line ends at CR LF, as this program writes it, but also at a lone LF or
    // a lone CR. A recording opened in an editor, or moved through a system
    // with other line ends, then still reads record by record instead of
    // running its lines together into one field; a file with CR LF line ends
    // reads the same either way.
    if (c >= 0) {
        bytes.Take();
        if (c == '\r' && bytes.Peek() == '\n')
            bytes.Take();
    }
    return true;
}

} // namespace halvik
