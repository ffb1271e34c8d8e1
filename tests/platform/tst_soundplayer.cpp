#include "platform/real/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>

using halvik::QtSoundPlayer;

namespace {

// Makes a directory current for one test and puts the old one back.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const QString& path) { QDir::setCurrent(path); }
    ~CurrentDirectory() { QDir::setCurrent(m_previous); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    QString m_previous = QDir::currentPath();
};

struct WavFile {
    quint16 format = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    QByteArray data;
};

// Walks the RIFF chunks instead of assuming the 44-byte layout, so a valid
// file with extra chunks passes and a file whose sizes do not add up fails.
std::optional<WavFile> ParseWav(const QByteArray& bytes)
{
    const auto byte = [&](qsizetype at) { return static_cast<quint32>(static_cast<uchar>(bytes[at])); };
    const auto u16 = [&](qsizetype at) { return static_cast<quint16>(byte(at) | byte(at + 1) << 8); };
    const auto u32 = [&](qsizetype at) { return u16(at) | static_cast<quint32>(u16(at + 2)) << 16; };

    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    if (u32(4) != static_cast<quint32>(bytes.size() - 8))
        return std::nullopt;

    WavFile wav;
    bool haveFormat = false;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (size > bytes.size() - body)
            return std::nullopt;
        if (id == "fmt ") {
            if (size < 16)
                return std::nullopt;
            wav.format = u16(body);
            wav.channels = u16(body + 2);
            wav.sampleRate = u32(body + 4);
            wav.byteRate = u32(body + 8);
            wav.blockAlign = u16(body + 12);
            wav.bitsPerSample = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            wav.data = bytes.mid(body, size);
            haveData = true;
        }
        at = body + size + (size % 2); // chunks are padded to an even length
    }
    if (at != bytes.size() || !haveFormat || !haveData)
        return std::nullopt;
    return wav;
}

// A wave file made to order: a format chunk (its length and fields as
// given), optional chunks before the sound, and the sound itself.
struct WavLayout {
    quint16 encoding = 1; // PCM
    quint16 channels = 1;
    quint32 sampleRate = 22050;
    quint16 bitsPerSample = 16;
    quint32 formatSize = 16;
    QByteArray before;          // whole chunks between the format and the sound
    qsizetype soundBytes = 400; // -1: no sound chunk at all
    bool soundFirst = false;    // the sound chunk before the format chunk
};

QByteArray Le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>(value >> (8 * i) & 0xFF));
    return out;
}

QByteArray Chunk(const char* id, const QByteArray& body)
{
    QByteArray chunk = QByteArray(id, 4) + Le(static_cast<quint32>(body.size()), 4) + body;
    if (body.size() % 2)
        chunk.append('\0');
    return chunk;
}

QByteArray MakeWav(const std::function<void(WavLayout&)>& change = {})
{
    WavLayout layout;
    if (change)
        change(layout);
    const quint16 blockAlign = static_cast<quint16>(layout.channels * layout.bitsPerSample / 8);
    QByteArray format = Le(layout.encoding, 2) + Le(layout.channels, 2) + Le(layout.sampleRate, 4)
        + Le(layout.sampleRate * blockAlign, 4) + Le(blockAlign, 2) + Le(layout.bitsPerSample, 2);
    if (layout.encoding == 0xFFFE) {
        // Extension: its size, valid bits, channel mask, then the sub-format
        // GUID, whose first two bytes are the plain tag (PCM).
        format += Le(22, 2) + Le(layout.bitsPerSample, 2) + Le(4, 4) + Le(1, 2)
            + QByteArray::fromHex("000000001000800000aa00389b71");
    }
    format = format.left(layout.formatSize);
    QByteArray sound;
    for (qsizetype i = 0; i < layout.soundBytes; ++i)
        sound.append(static_cast<char>(i % 7 * 16));
    const QByteArray soundChunk = layout.soundBytes < 0 ? QByteArray() : Chunk("data", sound);
    const QByteArray body = layout.soundFirst ? soundChunk + Chunk("fmt ", format)
                                            : Chunk("fmt ", format) + layout.before + soundChunk;
    return "RIFF" + Le(static_cast<quint32>(4 + body.size()), 4) + "WAVE" + body;
}

QByteArray AlarmWavBytes()
{
    QFile file(QStringLiteral(HALVIK_ALARM_WAV));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_SoundPlayer : public QObject {
    Q_OBJECT

private slots:
    void unusableFileIsSkipped_data();
    void unusableFileIsSkipped();
    void playableFileIsOpened_data();
    void playableFileIsOpened();
    void alarmWavIsShortAudiblePcm();
    void withoutAudioOutputNothingPlaysAndNothingIsLogged();
    void playsAlarmWavToItsEndAndRestarts();
};

void tst_SoundPlayer::unusableFileIsSkipped_data()
{
    QTest::addColumn<QString>("fileName");  // relative to a fresh current directory; null: no Open
    QTest::addColumn<QString>("makeDir");   // a directory to create there first
    QTest::addColumn<QByteArray>("content"); // written to fileName when not null

    QTest::newRow("no open at all") << QString() << QString() << QByteArray();
    QTest::newRow("empty name") << QString("") << QString() << QByteArray();
    QTest::newRow("missing file") << "Alarm.Wav" << QString() << QByteArray();
    QTest::newRow("missing directory") << "nowhere/Alarm.Wav" << QString() << QByteArray();
    QTest::newRow("directory of that name") << "Alarm.Wav" << "Alarm.Wav" << QByteArray();
    QTest::newRow("empty file") << "Alarm.Wav" << QString() << QByteArray("");
    QTest::newRow("text file") << "Alarm.Wav" << QString() << QByteArray("not a sound\r\n");
    QTest::newRow("header cut short") << "Alarm.Wav" << QString()
                                      << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    QTest::newRow("a RIFF file that is no wave") << "Alarm.Wav" << QString()
                                                 << QByteArray("RIFF\x04\x00\x00\x00AVI ", 12);
    QTest::newRow("compressed sound") << "Alarm.Wav" << QString()
        << MakeWav([](WavLayout& w) { w.encoding = 2; w.bitsPerSample = 4; });
    QTest::newRow("24-bit float") << "Alarm.Wav" << QString()
        << MakeWav([](WavLayout& w) { w.encoding = 3; w.bitsPerSample = 24; });
    QTest::newRow("no channels") << "Alarm.Wav" << QString() << MakeWav([](WavLayout& w) { w.channels = 0; });
    QTest::newRow("no sample rate") << "Alarm.Wav" << QString()
        << MakeWav([](WavLayout& w) { w.sampleRate = 0; });
    QTest::newRow("format chunk cut short") << "Alarm.Wav" << QString()
        << MakeWav([](WavLayout& w) { w.formatSize = 12; });
    QTest::newRow("no sound chunk") << "Alarm.Wav" << QString()
        << MakeWav([](WavLayout& w) { w.soundBytes = -1; });
    QTest::newRow("a sound chunk with no sound") << "Alarm.Wav" << QString()
        << MakeWav([](WavLayout& w) { w.soundBytes = 0; });
    QTest::newRow("sound before its format") << "Alarm.Wav" << QString()
        << MakeWav([](WavLayout& w) { w.soundFirst = true; });
    QTest::newRow("the alarm sound cut off before its sound")
        << "Alarm.Wav" << QString() << AlarmWavBytes().left(44);
}

void tst_SoundPlayer::unusableFileIsSkipped()
{
    QFETCH(QString, fileName);
    QFETCH(QString, makeDir);
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CurrentDirectory current(dir.path());
    if (!makeDir.isEmpty())
        QVERIFY(QDir(dir.path()).mkdir(makeDir));
    if (!content.isNull()) {
        QFile file(dir.filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    QtSoundPlayer player;
    // Opening a file replaces whatever was open, also when it is refused.
    if (!fileName.isNull()) {
        player.Open(QStringLiteral(HALVIK_ALARM_WAV));
        QVERIFY(!player.OpenFile().isEmpty());
        player.Open(fileName);
        QCOMPARE(player.OpenFile(), QString());
    }
    // The alarm's restart sequence, twice: the second round meets whatever
    // state the first one left behind.
    for (int round = 0; round < 2; ++round) {
        player.Close();
        if (!fileName.isNull())
            player.Open(fileName);
        // Refused by Open itself, with or without an audio output.
        QCOMPARE(player.OpenFile(), QString());
        player.Play();
        // A broken file is only found out once it has been read, which
        // happens off the calling thread where an audio output exists.
        QTRY_VERIFY(!player.IsPlaying());
    }
}

void tst_SoundPlayer::playableFileIsOpened_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("the alarm sound") << AlarmWavBytes();
    QTest::newRow("a chunk before the sound")
        << MakeWav([](WavLayout& w) { w.before = Chunk("LIST", QByteArray("INFOISFT\x04\x00\x00\x00tool", 16)); });
    QTest::newRow("8-bit stereo") << MakeWav([](WavLayout& w) { w.channels = 2; w.bitsPerSample = 8; });
    QTest::newRow("32-bit float") << MakeWav([](WavLayout& w) { w.encoding = 3; w.bitsPerSample = 32; });
    QTest::newRow("extensible 16-bit") << MakeWav([](WavLayout& w) { w.encoding = 0xFFFE; w.formatSize = 40; });
    QTest::newRow("sound chunk longer than the file") << AlarmWavBytes().left(1000);
}

void tst_SoundPlayer::playableFileIsOpened()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CurrentDirectory current(dir.path());
    QFile file(dir.filePath(QStringLiteral("Alarm.Wav")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();

    QtSoundPlayer player;
    player.Open(QStringLiteral("Alarm.Wav"));
    QCOMPARE(player.OpenFile(), QFileInfo(file).absoluteFilePath());
    player.Close();
    QCOMPARE(player.OpenFile(), QString());
    player.Open(QStringLiteral("Alarm.Wav"));
    QCOMPARE(player.OpenFile(), QFileInfo(file).absoluteFilePath());

    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("accepted; whether it is heard needs an audio output");
    player.Play();
    QVERIFY(player.IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player.IsPlaying(), 20000);
}

void tst_SoundPlayer::alarmWavIsShortAudiblePcm()
{
    QFile file(QStringLiteral(HALVIK_ALARM_WAV));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const std::optional<WavFile> wav = ParseWav(file.readAll());
    QVERIFY2(wav, "not a well-formed RIFF WAVE file");

    QCOMPARE(wav->format, quint16{1}); // PCM
    QCOMPARE(wav->channels, quint16{1});
    QCOMPARE(wav->bitsPerSample, quint16{16});
    QVERIFY2(wav->sampleRate == 22050 || wav->sampleRate == 44100 || wav->sampleRate == 48000,
             qPrintable(QString::number(wav->sampleRate)));
    QCOMPARE(wav->blockAlign, quint16{2});
    QCOMPARE(wav->byteRate, wav->sampleRate * 2);
    QCOMPARE(wav->data.size() % 2, 0);

    const qsizetype count = wav->data.size() / 2;
    const auto sample = [&](qsizetype i) {
        const auto low = static_cast<uchar>(wav->data[2 * i]);
        const auto high = static_cast<uchar>(wav->data[2 * i + 1]);
        return static_cast<int>(static_cast<qint16>(static_cast<quint16>(low | high << 8)));
    };
    const double seconds = static_cast<double>(count) / wav->sampleRate;
    QVERIFY2(seconds >= 0.5 && seconds <= 3.0, qPrintable(QString::number(seconds)));

    int peak = 0;
    qsizetype sounding = 0;
    qsizetype crossings = 0;
    int lastSign = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int s = sample(i);
        peak = std::max(peak, std::abs(s));
        if (s == 0)
            continue;
        ++sounding;
        const int sign = s > 0 ? 1 : -1;
        if (lastSign != 0 && sign != lastSign)
            ++crossings;
        lastSign = sign;
    }

    // Loud enough to be heard across a room, with headroom so it never clips.
    const double peakDbfs = 20.0 * std::log10(peak / 32768.0);
    QVERIFY2(peakDbfs >= -12.0 && peakDbfs <= -3.0, qPrintable(QString::number(peakDbfs)));

    // Starts and ends near silence: a sound cut off mid-wave clicks.
    QVERIFY2(std::abs(sample(0)) < 328, qPrintable(QString::number(sample(0))));
    QVERIFY2(std::abs(sample(count - 1)) < 328, qPrintable(QString::number(sample(count - 1))));

    // Pitch over the sounding part, from its zero crossings. A sample rate in
    // the header that differs from the one the tone was made for shows here as
    // a tone an octave off.
    QVERIFY(sounding > 0);
    const double hertz = crossings / 2.0 / (static_cast<double>(sounding) / wav->sampleRate);
    QVERIFY2(hertz >= 800.0 && hertz <= 1800.0, qPrintable(QString::number(hertz)));
}

void tst_SoundPlayer::withoutAudioOutputNothingPlaysAndNothingIsLogged()
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        QSKIP("this machine has an audio output");
    // A monitor on a machine without sound must not fill its log with one
    // complaint per alarm tick.
    QTest::failOnWarning(QRegularExpression(".*"));

    const CurrentDirectory current(QFileInfo(QStringLiteral(HALVIK_ALARM_WAV)).absolutePath());
    QtSoundPlayer player;
    for (int round = 0; round < 3; ++round) {
        player.Close();
        player.Open(QStringLiteral("Alarm.Wav"));
        player.Play();
        QVERIFY(!player.IsPlaying());
    }
}

void tst_SoundPlayer::playsAlarmWavToItsEndAndRestarts()
{
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no audio output on this machine");

    // By its relative name, from the directory it is in, as the program opens it.
    const CurrentDirectory current(QFileInfo(QStringLiteral(HALVIK_ALARM_WAV)).absolutePath());
    QtSoundPlayer player;

    // The first Open of a file loads it in the background: the Play must wait
    // for it and count as playing meanwhile, or the caller would restart it.
    player.Close();
    player.Open(QStringLiteral("Alarm.Wav"));
    player.Play();
    QVERIFY(player.IsPlaying());
    // The sound lasts a second or two; the wait is only a bound against a hang.
    QTRY_VERIFY_WITH_TIMEOUT(!player.IsPlaying(), 20000);

    // Restart in the middle of the sound.
    player.Close();
    player.Open(QStringLiteral("Alarm.Wav"));
    player.Play();
    QVERIFY(player.IsPlaying());
    player.Close();
    QVERIFY(!player.IsPlaying());
    player.Open(QStringLiteral("Alarm.Wav"));
    player.Play();
    QVERIFY(player.IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player.IsPlaying(), 20000);
}

QTEST_MAIN(tst_SoundPlayer)
#include "tst_soundplayer.moc"
