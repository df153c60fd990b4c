#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace larkspan::word97 {

// The numbers a Word 97 file's lists show, counted paragraph by paragraph as
// a reader meets them: each list's levels (where they start, how they count,
// the text around the numbers) and the list formats that paragraphs name, with
// the starts they override.
class ListNumbers {
public:
    static constexpr int kLevels = 9;

    // Reads the lists at `lists` and the formats at `formats` ({offset, length}
    // of the table stream, checked to lie inside it; {0, 0} for none). The
    // levels follow the lists' part. Throws Damaged.
    ListNumbers(const QByteArray& table, std::pair<qint64, qint64> lists,
                std::pair<qint64, qint64> formats);

    // The label of the next paragraph numbered by list format `format` (1 and
    // up) at `level` ("2.", "b)", "1.3"); empty for a bullet, no number, or a
    // format the file does not hold.
    QString next(int format, int level);

private:
    struct Level {
        qint32 start = 1;
        quint8 style = 0;
        QString text;
    };
    struct List {
        qint32 id = 0;
        std::vector<Level> levels;
        std::array<qint32, kLevels> counts{};
        std::array<bool, kLevels> counted{};
    };
    struct Format {
        qint32 listId = 0;
        std::array<std::optional<qint32>, kLevels> starts{};
        bool applied = false;
    };
    qint64 readLevel(qint64 at, Level* level) const;
    void readFormats(std::pair<qint64, qint64> formats);
    QString numberText(qint32 number, quint8 style) const;

    const QByteArray& table_;
    std::vector<List> lists_;
    std::vector<Format> formats_;
};

}  // namespace larkspan::word97
