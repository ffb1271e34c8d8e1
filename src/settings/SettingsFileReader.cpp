#include "SettingsFileReader.h"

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
    return static_cast<unsigned char>(m_peeked);
}

std::optional<QString> SettingsFileReader::ReadField()
{
    if (m_failed)
        return std::nullopt;
    int c = Peek();
    if (c < 0) {
        m_failed = true;
        return std::nullopt;
    }
    while (c == ' ' || c == '\t') {
        Take();
        c = Peek();
    }

    QByteArray field;
    const auto isDelimiter = [](int byte) { return byte == ',' || byte == '\r' || byte == '\n'; };
    if (c == '"') {
        Take();
        for (c = Peek(); c >= 0 && c != '"'; c = Peek()) {
            field.append(char(c));
            Take();
        }
        // What follows the closing quote up to the field's end is dropped.
        for (c = Peek(); c >= 0 && !isDelimiter(c); c = Peek())
            Take();
    } else {
        for (; c >= 0 && !isDelimiter(c); c = Peek()) {
            field.append(char(c));
            Take();
        }
    }
    if (c >= 0) {
        Take();
        if (c == '\r' && Peek() == '\n')
            Take();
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
