#pragma once

#include "plotfile/RecordValues.h"
#include "plotfile/Timeline.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace halvik {

// The viewer's data: the recording loaded last, its minute and hour series,
// the scale it is shown at and the paging rules. It outlives the viewer's
// window (closing the window keeps it; the next opening loads again), so it
// belongs to whoever opens the window. No widgets here.
class ViewerData {
public:
    // The four scales, numbered as ScaleMode numbers them (not left to right).
    enum class Scale : std::int16_t { HalfX = 1, X3600 = 2, X1 = 3, X60 = 4 };
    // What a scale shows: the records one point each, or the averages a load
    // builds.
    enum class Series : std::uint8_t { Records, Minutes, Hours };

    struct ScaleRow {
        Scale scale;
        std::int16_t pageSize; // points per page, and the chart's rows
        Series series;
        const char* caption;       // of the option and its label
        const char* categoryTitle; // the category axis' title at this scale
    };
    // Left to right as the options stand.
    [[nodiscard]] static std::span<const ScaleRow> Scales();
    [[nodiscard]] static const ScaleRow& RowOf(Scale scale);

    // Navigation buttons move by this many entries at every scale.
    static constexpr std::int32_t kStep = 10;

    // The full path of the recording shown. Setting it loads nothing.
    [[nodiscard]] const QString& DataFile() const { return m_dataFile; }
    void SetDataFile(const QString& path) { m_dataFile = path; }

    [[nodiscard]] std::int32_t NumPoints() const { return m_numPoints; }
    // Entry i is record i + 1 of the file; each reads back as the double the
    // file gives, held as compactly as the recording allows.
    [[nodiscard]] const RecordValues& RecordPoints() const { return m_recordPoints; }
    [[nodiscard]] std::int16_t FileTimeMode() const { return m_fileTimeMode; }
    // When each record was made, from the recording's journal (empty, and
    // not Known(), for a recording without one).
    [[nodiscard]] const Timeline& Times() const { return m_times; }
    [[nodiscard]] std::int32_t NumMinutes() const { return m_numMinutes; }
    [[nodiscard]] std::span<const double> MinutePoints() const { return m_minutePoints; }
    [[nodiscard]] std::int32_t NumHours() const { return m_numHours; }
    [[nodiscard]] std::span<const double> HourPoints() const { return m_hourPoints; }
    [[nodiscard]] Scale ScaleMode() const { return m_scale; }
    [[nodiscard]] std::int16_t PageSize() const { return RowOf(m_scale).pageSize; }
    // The window starts at 1X before its first load. Only SetUpScale shows a
    // scale: this names it and moves nothing.
    void SetScaleMode(Scale scale) { m_scale = scale; }

    // Why a load changed nothing.
    enum class LoadFailure : std::uint8_t { None, Unreadable, Cancelled, NotEnoughMemory };

    struct LoadOutcome {
        // The file was read: the window's caption names it. False when it
        // could not be opened or held, and then nothing of the data changed.
        bool read = false;
        // The value axes' title for the recording's time mode; nullopt when
        // the load leaves the titles as they were (no records, or a header
        // that names no time mode).
        std::optional<QString> valueAxisTitle;
        LoadFailure failure = LoadFailure::None;
        // A line for the user when memory ran short; empty otherwise (a file
        // that cannot be opened fails without a word).
        QString note;
    };
    // Reads DataFile, keeping the values once, and builds the minute and hour
    // series. A file that cannot be opened, holds more records than
    // NumPoints can count, or whose values do not fit in memory changes
    // nothing. A file without records empties RecordPoints and keeps the rest.
    // The page stays where it is as far as the recording now held reaches.
    [[nodiscard]] LoadOutcome LoadDataFile();

    // What a load asks of the machine, and a pause after each block it reads;
    // tests stand in for both. Either may be left empty.
    struct LoadHooks {
        // Bytes of memory the load may take (FreeMemory when empty).
        std::function<std::int64_t()> freeMemory;
        // Called on the loading thread after each block read.
        std::function<void()> afterBlock;
    };
    void SetLoadHooks(LoadHooks hooks) { m_hooks = std::move(hooks); }
    [[nodiscard]] const LoadHooks& Hooks() const { return m_hooks; }

    // What a load on another thread and the window that waits for it share:
    // the window may ask it to stop, and sees how far it got.
    struct LoadProgress {
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> bytesRead{0};
        std::atomic<std::int64_t> bytesTotal{0};
    };

    // A recording read and averaged but not yet held.
    struct PreparedLoad {
        LoadFailure failure = LoadFailure::Unreadable;
        std::int64_t bytesNeeded = 0; // what the file might need, when memory is short
        std::int64_t bytesFree = 0;
        std::int32_t count = 0;
        double header = 0;
        RecordValues values;
        std::int32_t minutes = 0;
        std::vector<double> minutePoints;
        std::int32_t hours = 0;
        std::vector<double> hourPoints;
        Timeline times;
    };
    // Reads `path` as LoadDataFile does, into a recording of its own. It
    // touches no ViewerData, so it runs on another thread while the window
    // goes on showing this one; `progress` may be null. A file whose values
    // might need more memory than is free is refused before it is read.
    [[nodiscard]] static PreparedLoad Prepare(const QString& path, const LoadHooks& hooks, LoadProgress* progress);
    // Makes a prepared recording the one held, as the end of LoadDataFile
    // does; a failed one changes nothing.
    [[nodiscard]] LoadOutcome Take(PreparedLoad&& prepared);

    // The most memory the values and series of a file of this size can take:
    // every record as short as a record can be (",", then a line end) and
    // every value a double.
    [[nodiscard]] static std::int64_t MemoryToLoad(std::int64_t fileBytes);
    // Memory the system could give this program now: MemAvailable on Linux,
    // a generous guess elsewhere.
    [[nodiscard]] static std::int64_t FreeMemory();

    // The scales a load goes through, in order: always 1X, then 60X and
    // 3600X by the length.
    [[nodiscard]] std::vector<Scale> ScalesAfterLoad() const;

    struct ScaleSetup {
        std::int16_t pageSize = 0;
        QString categoryTitle;
        std::int32_t sliderMaximum = 0;
        std::int32_t total = 0;
    };
    // Makes the scale current and returns to its first page (Position 0);
    // says how to show it.
    ScaleSetup SetUpScale(Scale scale);

    // Of the current scale: how many entries its series has (the total
    // shown) and the largest slider position.
    [[nodiscard]] std::int32_t Total() const;
    [[nodiscard]] std::int32_t SliderMaximum() const;

    struct Page {
        QString span;               // "0-60", "40-100", "0-45", or "0"
        std::int32_t first = 0;     // the entry in row 1
        std::vector<QString> rows;  // texts of rows 1..size(); later rows stay empty
    };
    // The page at a position (clamped to 0..SliderMaximum). nullopt while no
    // record is loaded: then nothing is drawn, not even the span.
    [[nodiscard]] std::optional<Page> PageAt(std::int32_t position) const;

    // The page shown: the number of its first entry, always within
    // 0..SliderMaximum of the current scale. The slider follows it.
    [[nodiscard]] std::int32_t Position() const { return m_position; }
    // Each moves the page and says whether it moved: a move that leaves it
    // where it is draws nothing. SetPosition holds `position` within
    // 0..SliderMaximum, as a slider holds its thumb.
    bool SetPosition(std::int32_t position);
    bool MoveFirst() { return SetPosition(0); }
    bool MovePrevious() { return SetPosition(PreviousPosition(m_position)); }
    bool MoveNext() { return SetPosition(NextPosition(m_position)); }
    bool MoveLast() { return SetPosition(LastPosition(m_position)); }
    // Pages so that entry `entry` of the current scale is on the page: the
    // page stays when it is on it already, and otherwise centres on it as far
    // as the slider reaches.
    bool ShowEntry(std::int32_t entry);

    // Where the Previous, Next and Last buttons lead from any `position`.
    [[nodiscard]] std::int32_t PreviousPosition(std::int32_t position) const;
    [[nodiscard]] std::int32_t NextPosition(std::int32_t position) const;
    [[nodiscard]] std::int32_t LastPosition(std::int32_t position) const;

private:
    // One series to page through: the records as held, or an average series.
    struct SeriesView {
        const RecordValues* records = nullptr;
        std::span<const double> averages;
        [[nodiscard]] std::size_t size() const { return records ? records->size() : averages.size(); }
        [[nodiscard]] double operator[](std::size_t i) const { return records ? (*records)[i] : averages[i]; }
    };
    [[nodiscard]] SeriesView SeriesOf(Series series) const;

    QString m_dataFile;
    std::int32_t m_numPoints = 0;
    RecordValues m_recordPoints;
    std::int16_t m_fileTimeMode = 0;
    Timeline m_times;
    std::int32_t m_numMinutes = 0;
    std::vector<double> m_minutePoints;
    std::int32_t m_numHours = 0;
    std::vector<double> m_hourPoints;
    Scale m_scale = Scale::X1;
    std::int32_t m_position = 0;
    LoadHooks m_hooks;
};

} // namespace halvik
