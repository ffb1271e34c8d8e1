#pragma once

#include <QFile>
#include <QString>

#include <optional>

namespace halvik {

// Hands out the fields of a settings file one at a time (SplitField's, as a
// plot file's), so that a reading can take each value as soon as it is
// read and stop at the first failure with what it took so far (SettingsLoad
// holds the three ways the program reads the file).
//
// The file is opened by the constructor and closed by Close() or the
// destructor. Once a read has failed (the file could not be opened, or it
// ended) every later read fails too.
class SettingsFileReader {
public:
    explicit SettingsFileReader(const QString& path);

    [[nodiscard]] bool IsOpen() const { return m_file.isOpen(); }
    void Close() { m_file.close(); }

    // The next field, as written (Latin-1); nullopt past the end.
    [[nodiscard]] std::optional<QString> ReadField();
    // Reads past `count` fields; false when the file ended first.
    [[nodiscard]] bool SkipFields(int count);
    // The fields handed out or skipped so far.
    [[nodiscard]] int FieldsRead() const { return m_fieldsRead; }

private:
    // The next byte, or -1 at the end of the file.
    int Peek();
    void Take() { m_hasPeeked = false; }

    QFile m_file;
    bool m_failed = false;
    int m_fieldsRead = 0;
    char m_peeked = 0;
    bool m_hasPeeked = false;
};

} // namespace halvik
