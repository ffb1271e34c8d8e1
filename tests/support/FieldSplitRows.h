#pragma once

// Texts and the fields they split into by the one field rule
// (common/FieldSplitter.h) that plot files and Halvik.INI share; every
// reader of either runs this table.

#include <QByteArray>
#include <QStringList>
#include <QTest>

namespace halvik::testing {

// Adds the columns "bytes" (QByteArray) and "expected" (QStringList, Latin-1)
// and the rows; a test may add rows of its own after them.
inline void AddFieldSplitRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("empty lines") << QByteArray("a\r\n\r\n\r\nb\r\n") << QStringList{"a", "", "", "b"};
    QTest::newRow("comma ends a field") << QByteArray("a,b\r\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("ends in a comma") << QByteArray("a,") << QStringList{"a"};
    QTest::newRow("empty fields between commas") << QByteArray(",,a,") << QStringList{"", "", "a"};
    QTest::newRow("leading blanks skipped, trailing kept")
        << QByteArray("  a b  \r\n\t c\r\n") << QStringList{"a b  ", "c"};
    QTest::newRow("blanks then the end") << QByteArray("a\r\n  ") << QStringList{"a", ""};
    QTest::newRow("only blanks") << QByteArray(" \t ") << QStringList{""};
    QTest::newRow("quoted field keeps commas, drops its tail")
        << QByteArray(" \"a, b\" tail,c\r\n") << QStringList{"a, b", "c"};
    QTest::newRow("quoted field runs over line ends")
        << QByteArray("\"a\r\nb\"\r\nc\r\n") << QStringList{"a\r\nb", "c"};
    QTest::newRow("quote without its pair runs to the end")
        << QByteArray("\"a\r\nb\r\n") << QStringList{"a\r\nb\r\n"};
    QTest::newRow("closing quote at the end") << QByteArray("\"a,b\"") << QStringList{"a,b"};
    QTest::newRow("empty quotes") << QByteArray("\"\",5") << QStringList{"", "5"};
    QTest::newRow("quote inside a field is a character")
        << QByteArray("a \"b\", c\r\n") << QStringList{"a \"b\"", "c"};
    QTest::newRow("LF and lone CR end lines") << QByteArray("a\nb\rc\r\n\n") << QStringList{"a", "b", "c", ""};
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("CR at the end") << QByteArray("a\r") << QStringList{"a"};
}

} // namespace halvik::testing
