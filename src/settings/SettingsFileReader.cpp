/*
 * Feeds SplitField one byte at a time through a one-byte lookahead: Peek reads a byte and holds
 * it, and Take lets the next Peek read a new one. Any split failure marks the reader failed, so
 * every later ReadField returns nullopt at once.
 */
#include "SettingsFileReader.h"

#include "common/FieldSplitter.h"

namespace halvik {

SettingsFileReader::SettingsFileReader(const QString& path)
    : m_file(path)
{
    m_failed = !m_file.open(QIODevice::ReadOnly);
}

int SettingsFileReader::Peek()
{
    if (!m_hasPeeked) {
        if (!m_file.getChar(&m_peeked))
            return -1;
        m_hasPeeked = true;
    }
    // The cast through unsigned char keeps a byte of 128 or more from reading as -1, the
    // end-of-file value.
    return static_cast<unsigned char>(m_peeked);
}

std::optional<QString> SettingsFileReader::ReadField()
{
    if (m_failed)
        return std::nullopt;
    struct FileBytes {
        SettingsFileReader& reader;
        int Peek() { return reader.Peek(); }
        void Take() { reader.Take(); }
    } bytes{*this};
    QByteArray field;
    if (!SplitField(bytes, [&field](char c) {
            field.append(c);
            return true;
        })) {
        m_failed = true;
        return std::nullopt;
    }
    ++m_fieldsRead;
    return QString::fromLatin1(field);
}

bool SettingsFileReader::SkipFields(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!ReadField())
            return false;
    }
    return true;
}

} // namespace halvik
