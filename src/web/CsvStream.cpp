/*
 * Streams the CSV by asking the row maker for at least the requested bytes on each call, reusing
 * one string buffer, with the generation and record count fixed at construction.
 */
#include "CsvStream.h"

namespace halvik {

CsvStream::CsvStream(const WebHistory& history, const QString& unitSystem)
    : m_history(history)
    , m_generation(history.Generation())
    , m_entries(history)
    , m_maker(m_entries, ViewerDose(history.PeriodSeconds(), unitSystem))
{
}

QByteArray CsvStream::Next(std::size_t bytes)
{
    if (m_failed || m_maker.AtEnd())
        return {};
    // Once set, m_failed is checked first, so every later call returns empty.
    if (m_history.Generation() != m_generation) {
        m_failed = true;
        return {};
    }
    m_part.clear();
    m_maker.Make(m_part, bytes);
    return QByteArray(m_part.data(), qsizetype(m_part.size()));
}

} // namespace halvik
