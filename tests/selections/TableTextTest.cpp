// The table files both ways: a table made here and read back, a table written
// by another tool (columns in its own order, columns unknown here, a
// Spectrogram and a Waveform line for each selection, CRLF line ends) read and
// written back byte for byte, label texts both ways, and one table of the bad
// files with the message each gets.
#include "LabelText.h"
#include "MadeSelections.h"
#include "SelectionColumns.h"
#include "SelectionTableText.h"
#include "TableReading.h"
#include "analysis/TabSeparatedReader.h"

#include <gtest/gtest.h>

namespace tabletexttest {

// Length of the sound, in seconds, that most tables here are read against. The good tables end
// before it, while the refused ones that end at 12 and at 10.5 rely on it, and their messages
// spell it out as 10.000000 s.
constexpr double kSoundSeconds = 10.0;

// A refused table is reported but does not stop the test: the caller gets an empty list instead.
// So a caller has to ASSERT the number of selections before it indexes into them.
SelectionList Read(const QByteArray& bytes) {
    const TableReading reading = ReadTableBytes(bytes, kSoundSeconds);
    EXPECT_TRUE(reading.table) << reading.fault.toStdString();
    return reading.table.value_or(SelectionList{});
}

// Columns in another order, two of them unknown here, no Annotation column,
// two views of each selection.
const QByteArray kForeign =
    "View\tSelection\tBegin Time (s)\tChannel\tEnd Time (s)\tHigh Freq (Hz)\tLow Freq (Hz)\tSpecies\tBegin File\r\n"
    "Spectrogram 1\t1\t0.250000000\t1\t0.750000000\t4000.0\t500.0\tStrix aluco\tcall.wav\r\n"
    "Waveform 1\t1\t0.250000000\t1\t0.750000000\t4000.0\t500.0\tStrix aluco\tcall.wav\r\n"
    "Spectrogram 1\t7\t1.5\t1\t2\t8000\t2000\t\tcall.wav\r\n"
    "Waveform 1\t7\t1.5\t1\t2\t8000\t2000\t\tcall.wav\r\n";

// Four data lines make two selections, because lines with the same Selection number are views of
// one selection. The numbers 1 and 7 show that the file's own numbering is kept and not counted
// anew.
TEST(TableText, AForeignTableIsTakenOnceAndWrittenBackUnchanged) {
    SelectionList list = Read(kForeign);
    ASSERT_EQ(list.selections.size(), 2u);
    const Selection& second = list.selections[1];
    EXPECT_EQ(second.number, 7);
    EXPECT_DOUBLE_EQ(second.begin, 1.5);
    EXPECT_DOUBLE_EQ(second.low, 2000.0);
    EXPECT_DOUBLE_EQ(second.high, 8000.0);
    EXPECT_EQ(second.views.size(), 2u);
    // The byte comparison covers more than the values: the column order, the columns Species and
    // Begin File, the CRLF ends, and the spelling of the numbers, since 0.250000000 and 1.5 stand
    // in the same column and must both come back as they were.
    EXPECT_EQ(SelectionTableBytes(list), kForeign);

    // An annotation adds its column and changes nothing else.
    list.selections[0].annotation = "owl";
    // Both sides get plain line ends before they are split, so the comparison below is about
    // fields alone. SelectionTableBytes() is called again because the list has changed since the
    // check above.
    const Rows rows = ReadRows(SelectionTableBytes(list).replace("\r\n", "\n").toStdString());
    const Rows before = ReadRows(QByteArray(kForeign).replace("\r\n", "\n").toStdString());
    ASSERT_EQ(rows.size(), before.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // This has to be an ASSERT: std::equal below takes its length from the old row alone and
        // would read past the end of a new row that was shorter.
        ASSERT_EQ(rows[i].size(), before[i].size() + 1);
        EXPECT_TRUE(std::equal(before[i].begin(), before[i].end(), rows[i].begin()));
        // Row 0 is the header. Rows 1 and 2 are the two views of the first selection, so both
        // carry its annotation; rows 3 and 4 belong to number 7 and get an empty field.
        EXPECT_EQ(rows[i].back(), i == 0 ? "Annotation" : i <= 2 ? "owl" : "");
    }
}

TEST(TableText, ATableMadeHereReadsBackToItsNumbersAndWritesTheSameBytes) {
    SelectionList list;
    list.columns = StandardColumns();
    list.columns << columns::kPeakSnr;
    // The values have at most six decimals for times and three for frequencies, so that the
    // written text can hold them in full and the close comparison after reading back is fair.
    list.selections = {PlainSelection(0.290249, 1.741497, 344.531, 5943.164, "wren"),
                       DetectedSelection(2.5, 3.25, 1000.0, 6000.0, 12.5)};
    Renumber(list.selections[0], 1);
    Renumber(list.selections[1], 2);
    const QByteArray bytes = SelectionTableBytes(list);
    const Rows rows = ReadRows(bytes.toStdString());
    ASSERT_EQ(rows.size(), 3u);
    // The header must have a field for each of the list's columns, including the peak SNR column
    // added to the standard ones. The fixed positions 7 and 3 below also pin the column order, and
    // the begin time is written with six decimals.
    EXPECT_EQ(rows[0].size(), std::size_t(list.columns.size()));
    EXPECT_EQ(rows[1][7], "wren");
    EXPECT_EQ(rows[2][3], "2.500000");

    const SelectionList back = Read(bytes);
    ASSERT_EQ(back.selections.size(), 2u);
    // The tolerance leaves room for binary rounding only; a digit lost in writing would be far
    // larger than 1e-9.
    EXPECT_NEAR(back.selections[0].end, 1.741497, 1e-9);
    EXPECT_NEAR(back.selections[0].high, 5943.164, 1e-9);
    EXPECT_EQ(back.selections[1].annotation, "detected");
    // The measurement comes back as the text of its field, 12.5 written with three decimals, and
    // not as a number.
    EXPECT_EQ(back.selections[1].Field(columns::kPeakSnr), "12.500");
    EXPECT_EQ(SelectionTableBytes(back), bytes);
}

// A line that starts with a backslash gives the low and high frequency of the label above it. Here
// the first label has one, the second has an empty text, and the third has a space inside its
// text.
const QByteArray kLabels =
    "0.500000\t1.000000\towl\n"
    "\\\t500.000000\t4000.000000\n"
    "2.000000\t2.500000\t\n"
    "3.000000\t3.500000\twren song\n";

// Four lines give three selections, since the frequency line joins the label before it. Labels
// carry no numbers, so they are numbered in file order and the last becomes 3.
TEST(TableText, LabelsReadAsSelectionsAndWriteBackUnchanged) {
    const SelectionList list = Read(kLabels);
    ASSERT_EQ(list.selections.size(), 3u);
    EXPECT_TRUE(list.selections[0].bandKnown);
    EXPECT_DOUBLE_EQ(list.selections[0].high, 4000.0);
    // Without a frequency line the band is filled in up to kWholeBandTop, and bandKnown stays
    // false. The two labels read this way are written back without a frequency line.
    EXPECT_FALSE(list.selections[1].bandKnown);
    EXPECT_DOUBLE_EQ(list.selections[1].high, kWholeBandTop);
    EXPECT_EQ(list.selections[2].annotation, "wren song");
    EXPECT_EQ(list.selections[2].number, 3);
    EXPECT_EQ(LabelBytes(list), kLabels);

    // Through the selection table and back, the times and labels stay; the
    // labels without frequencies now span the whole band.
    const SelectionList table = Read(SelectionTableBytes(list));
    // The selection table has to hold a low and a high frequency, so a filled-in band comes back
    // from it as a known one. Two labels thereby gain a frequency line, and four lines become six.
    EXPECT_EQ(LabelBytes(table), "0.500000\t1.000000\towl\n\\\t500.000000\t4000.000000\n"
                                 "2.000000\t2.500000\t\n\\\t0.000000\t22050.000000\n"
                                 "3.000000\t3.500000\twren song\n\\\t0.000000\t22050.000000\n");
}

// One refused file. The name becomes part of the test's name, so it must be unique and made of
// letters and digits; the fault is the whole message, compared word for word.
struct BadCase {
    const char* name;
    QByteArray bytes;
    QString fault;
};

class BadTables : public ::testing::TestWithParam<BadCase> {};

// Audio editors write a track without labels as an empty file, and so does
// this program for an empty table: it reads back as a table of none.
TEST(TableText, AnEmptyFileIsATableOfNoSelections) {
    // Three files count as empty: no bytes, a UTF-8 byte order mark alone, and a single blank
    // line.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\r\n")}) {
        const TableReading reading = ReadTableBytes(bytes, 10.0);
        ASSERT_TRUE(reading.table) << reading.fault.toStdString();
        EXPECT_TRUE(reading.table->selections.empty());
    }
    SelectionList none;
    none.columns = StandardColumns();
    const TableReading again = ReadTableBytes(LabelBytes(none), 10.0);
    ASSERT_TRUE(again.table) << again.fault.toStdString();
    EXPECT_TRUE(again.table->selections.empty());
}

TEST_P(BadTables, AreRefusedWithOneMessageNamingTheLineAndTheFault) {
    const TableReading reading = ReadTableBytes(GetParam().bytes, kSoundSeconds);
    EXPECT_FALSE(reading.table);
    EXPECT_EQ(reading.fault, GetParam().fault);
}

const QByteArray kHeader = "Selection\tView\tChannel\tBegin Time (s)\tEnd Time (s)\tLow Freq (Hz)\tHigh Freq (Hz)\n";
const QByteArray kGoodRow = "1\tSpectrogram 1\t1\t0.5\t1.0\t100\t2000\n";

// The binary case passes its length, 16, because a plain C string would end at the first zero
// byte. The row that ends at 12 is past the 10 s of kSoundSeconds, and 1,5 shows that a decimal
// comma is refused.
INSTANTIATE_TEST_SUITE_P(
    TableText, BadTables,
    ::testing::Values(
        BadCase{"MissingColumn", "Selection\tView\tBegin Time (s)\tEnd Time (s)\tHigh Freq (Hz)\n1\tS\t0\t1\t9\n",
                "line 1: the column \"Low Freq (Hz)\" is missing from the header"},
        BadCase{"NotANumber", kHeader + kGoodRow + "2\tSpectrogram 1\t1\t1,5\t2.0\t100\t2000\n",
                "line 3: the Begin Time (s) \"1,5\" is not a number"},
        BadCase{"SelectionNotAWholeNumber", kHeader + "1.5\tSpectrogram 1\t1\t0.5\t1.0\t100\t2000\n",
                "line 2: the Selection \"1.5\" is not a whole number from 1 up"},
        BadCase{"BeginAfterEnd", kHeader + kGoodRow + "2\tSpectrogram 1\t1\t2.0\t1.0\t100\t2000\n",
                "line 3: the selection begins (2.000000 s) after it ends (1.000000 s)"},
        BadCase{"WrongFieldCount", kHeader + "1\tSpectrogram 1\t1\t0.5\t1.0\t100\n",
                "line 2: it has 6 fields where the header has 7"},
        BadCase{"PastTheSoundsEnd", kHeader + "1\tSpectrogram 1\t1\t9.5\t12\t100\t2000\n",
                "line 2: the selection ends (12.000000 s) past the sound's end (10.000000 s)"},
        BadCase{"LowAboveHigh", kHeader + "1\tSpectrogram 1\t1\t0.5\t1.0\t3000\t2000\n",
                "line 2: the selection's low frequency (3000 Hz) is above its high frequency (2000 Hz)"},
        BadCase{"BinaryFile", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                "the file is not text (it holds bytes that are not UTF-8 text)"},
        BadCase{"HeaderOfBlanks", "\n\nSelection\n", "line 1: the column \"Selection\" is missing from the header"},
        BadCase{"LabelNotANumber", "0.5\t1.0\towl\n1.5\tlate\twren\n", "line 2: \"late\" is not a number"},
        BadCase{"LabelOneField", "0.5\n", "line 1: a label line has its begin, end and text, this one 1 field"},
        BadCase{"FrequencyLineFirst", "\\\t100\t200\n0.5\t1.0\towl\n",
                "line 1: a frequency line comes before any label"},
        BadCase{"LabelBeginAfterEnd", "0.5\t1.0\towl\n3\t2\twren\n",
                "line 2: the selection begins (3.000000 s) after it ends (2.000000 s)"},
        BadCase{"LabelPastTheSoundsEnd", "9.5\t10.5\towl\n",
                "line 1: the selection ends (10.500000 s) past the sound's end (10.000000 s)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace tabletexttest
