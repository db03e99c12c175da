/*
 * Drives the application's recording path with a scripted sound input and a clock the tests move
 * by hand, and compares state before and after each event. Sound queued on the script reaches the
 * recording callback when the clock runs, and from there the level meter and the RAM buffer. The
 * script's flags make an open, a start or a stop fail, or break the input down in mid-take.
 * Effects are read back as beeps, lines on stderr, buffer counts, the window position and window
 * pixels. Stderr capture has to begin just before the step under test, so that its text can be
 * compared as a whole.
 */
#include "AppHarness.h"
#include "DataWindow.h"
#include "LevelMeter.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "Signals.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Doubles as the meter reading that the announcement test expects to survive.
constexpr int16_t kPeak = 8000;

std::vector<int16_t> Loud(int count) { return ToSamples16(Alternating(std::size_t(count), kPeak)); }

// One chunk filled with -peak and a single +peak at index 100, so the largest magnitude is the
// same for either sign. Pass a positive peak: the negated value must fit 16 bits too, as it does
// for 32766.
std::vector<char> BytesWithPeak(int16_t peak) {
    std::vector<int16_t> samples(kChunkSamples, int16_t(-peak));
    samples[100] = peak;
    std::vector<char> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

class SoundInput : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so beeps and the script's start and stop
    // counts begin at zero. Some tests rely on that and compare them with absolute numbers.
    AppHarness harness;
    SoundSourceInterface& Input() { return *harness.App().GetSoundSourceInterface(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
    WindowBufferPosition& Position() { return *harness.App().GetWindowBufferPosition(); }
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    LevelMeter& Meter() { return *Input().GetLevelMeter(); }
    QImage MainPixels() { return WindowPixels(Main().GetMainWindow()); }

    // Send 'rec+' first: sound that arrives while the application is not recording does not reach
    // the buffer.
    void Record(int samples) {
        harness.Sound().QueueSamples(Loud(samples));
        harness.RecordQueuedSound();
    }
    // Enough sound that the main window has paged once.
    void RecordMoreThanAWindow() { Record(Main().CalculateWindowRangeInBufferShorts() * 3 / 2); }

    // The bar is drawn in the position window, so that window's pixels are read. Right and bottom
    // are exclusive, as in QuickDraw rectangles. An empty bar would count as black.
    bool ProgressBarIsBlack() {
        const Rect bar = Main().GetRamSoundBufferProgressBar()->GetBarRect();
        const QImage pixels = WindowPixels(Position().GetWindow());
        for (int y = bar.top; y < bar.bottom; ++y) {
            for (int x = bar.left; x < bar.right; ++x) {
                if (pixels.pixel(x, y) != qRgb(0, 0, 0)) return false;
            }
        }
        return true;
    }
};

// The take is longer than a window, so the view has paged and a wrongly reset position or an
// erased window would show. The recorded count, the position and the pixels must all survive the
// refused start.
TEST_F(SoundInput, AStartTheInputRefusesBeepsAndReportsButOnlyRenewsTheStartTime) {
    harness.Command('rec+');
    RecordMoreThanAWindow();
    harness.Command('rec-');
    const int recorded = Buffer().GetBufferNumRecordedShorts();
    const SInt32 position = Position().GetWindowPositionInBuffer();
    const QImage window = MainPixels();
    const int beeps = harness.Beeps();
    // Without this step the old and the new start time would be the same tick count, and the
    // renewal could not be seen.
    harness.Clock().Advance(5.0);
    harness.Sound().refuseStart = true;

    testing::internal::CaptureStderr();
    Input().StartRecording();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TarvolinLive: cannot start recording: scripted failure\n");

    EXPECT_EQ(harness.Beeps(), beeps + 1);
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_EQ(Input().GetTimeStartedRecording(), TickCount());
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), recorded);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), position);
    EXPECT_EQ(MainPixels(), window);
}

// Two chunks recorded after the refused stop prove that the callback still takes sound, beyond
// what the recording flag claims.
TEST_F(SoundInput, AStopTheInputRefusesBeepsAndReportsAndRecordingGoesOn) {
    harness.Command('rec+');
    harness.Sound().refuseStop = true;

    testing::internal::CaptureStderr();
    Input().StopRecording();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TarvolinLive: cannot stop recording: scripted failure\n");

    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_TRUE(Input().GetIsRecording());
    Record(kChunkSamples * 2);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), kChunkSamples * 2);
}

// The clock moves three seconds between the two starts, so a renewed start time would differ. A
// start count of 1 shows that the second call did not get as far as the input.
TEST_F(SoundInput, StartingWhileRecordingKeepsTheRecordingAndItsStartTime) {
    harness.Command('rec+');
    const UInt32 started = Input().GetTimeStartedRecording();
    Record(kChunkSamples * 3);
    harness.Clock().Advance(3.0);
    Input().StartRecording();
    EXPECT_EQ(Input().GetTimeStartedRecording(), started);
    EXPECT_EQ(harness.Sound().starts, 1);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), kChunkSamples * 3);
}

TEST_F(SoundInput, StoppingWhileNotRecordingTouchesNeitherMeterNorNavigation) {
    const std::vector<char> bytes = BytesWithPeak(3000);
    // Meter and buffer are filled directly, without a recording, so there is a level of 3000 and a
    // stored length that a real stop would act on. A stop that ends a recording puts the meter at
    // 0 and blackens the progress bar.
    Meter().UpdateLevel(bytes.data(), int(bytes.size()));
    Buffer().StoreBytes(bytes.data(), int(bytes.size()));  // a total time that a stop would write
    const QImage navigation = WindowPixels(Position().GetWindow());
    Input().StopRecording();
    EXPECT_EQ(harness.Sound().stops, 0);
    EXPECT_EQ(Meter().GetPresentLevel(), 3000);
    EXPECT_EQ(WindowPixels(Position().GetWindow()), navigation);
    EXPECT_FALSE(ProgressBarIsBlack());
}

// Announcements without sound reach the callback but change nothing: not the
// meter, not the buffer, not the elapsed time, though the clock has moved.
struct AnnouncementCase {
    const char* name;
    // Queues exactly one announcement; the test counts on one more delivery.
    void (*queue)(SoundInputScript&);
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from SoundInput.
class SoundInputAnnouncement : public SoundInput, public ::testing::WithParamInterface<AnnouncementCase> {};

// A real chunk comes first, so meter, buffer and elapsed time hold values that could change. The
// extra entry in deliveredLengths proves that the announcement did arrive; without that check the
// test would pass if nothing had been delivered.
TEST_P(SoundInputAnnouncement, IsIgnoredEntirely) {
    harness.Command('rec+');
    harness.Sound().QueueBytes(BytesWithPeak(kPeak));
    harness.RecordQueuedSound();
    const QImage elapsed = WindowPixels(harness.App().GetDataWindow()->GetWindow());
    const std::size_t delivered = harness.Sound().deliveredLengths.size();
    harness.Clock().Advance(2.0);
    GetParam().queue(harness.Sound());
    harness.RecordQueuedSound();
    EXPECT_EQ(harness.Sound().deliveredLengths.size(), delivered + 1);
    EXPECT_EQ(Meter().GetPresentLevel(), kPeak);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), kChunkSamples);
    EXPECT_EQ(WindowPixels(harness.App().GetDataWindow()->GetWindow()), elapsed);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, SoundInputAnnouncement,
    ::testing::Values(AnnouncementCase{"NullData", [](SoundInputScript& s) { s.QueueNullChunk(); }},
                      AnnouncementCase{"Reservation",
                                       [](SoundInputScript& s) {
                                           // The peak of 32766 lies far above kPeak, so the meter
                                           // would jump from 8000 if these bytes were taken for
                                           // sound.
                                           s.QueueBytes(BytesWithPeak(32766), kSoundWriteReserve);
                                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundInput, EveryChunkShowsOnTheMeterAndTheLastOneStays) {
    harness.Command('rec+');
    harness.Sound().QueueBytes(BytesWithPeak(7000));
    harness.Clock().Run(0.0025);
    EXPECT_EQ(Meter().GetPresentLevel(), 7000);
    // All three chunks go out in one run of the clock. The last peak, 300, is lower than the 5000
    // before it, so a meter that held the maximum would fail. With the first chunk that makes four
    // in the buffer.
    for (int16_t peak : {1000, 5000, 300}) harness.Sound().QueueBytes(BytesWithPeak(peak));
    harness.Clock().Run(0.0025);
    EXPECT_TRUE(harness.Sound().queue.empty());
    EXPECT_EQ(Meter().GetPresentLevel(), 300);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 4 * kChunkSamples);
}

TEST_F(SoundInput, ASecondRecordingErasesTheWindowAndStartsAtTheBeginning) {
    harness.Command('rec+');
    RecordMoreThanAWindow();
    harness.Command('rec-');
    ASSERT_GT(Position().GetWindowPositionInBuffer(), 0);
    // Copied from the window's own pixels so that size and format match; then only the colour can
    // make the comparison fail.
    QImage white = MainPixels();
    white.fill(Qt::white);
    ASSERT_NE(MainPixels(), white) << "the first recording drew nothing";

    harness.Command('rec+');
    EXPECT_TRUE(Input().GetIsRecording());
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 0);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), 0);
    EXPECT_EQ(MainPixels(), white);
    Record(kChunkSamples);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), kChunkSamples);
}

// The input ends as a stop would end it: what was recorded stays and is shown
// to its end, and sound that still arrives is not taken.
TEST_F(SoundInput, AnInputThatBreaksDownEndsTheRecordingAndKeepsTheSound) {
    harness.Command('rec+');
    RecordMoreThanAWindow();
    const int recorded = Buffer().GetBufferNumRecordedShorts();
    // Makes the later check for level 0 meaningful.
    ASSERT_GT(Meter().GetPresentLevel(), 0);
    const int beeps = harness.Beeps();
    harness.Sound().failed = true;

    testing::internal::CaptureStderr();
    harness.Clock().Run(0.0025);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TarvolinLive: the sound input stopped: scripted failure\n");

    EXPECT_EQ(harness.Beeps(), beeps + 1);
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), recorded);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), Position().CalcLastPossibleWindowPosition());
    EXPECT_EQ(Meter().GetPresentLevel(), 0);
    EXPECT_TRUE(ProgressBarIsBlack());
    harness.Sound().QueueSamples(Loud(kChunkSamples));
    // Runs the clock on with the input still failed and new sound queued: neither a second beep
    // nor another sample may come of it.
    harness.Clock().Run(0.01);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), recorded);
    EXPECT_EQ(harness.Beeps(), beeps + 1) << "the breakdown was reported more than once";
}

struct LossCase {
    const char* name;
    // Ends the take, either by the user's stop or by a breakdown. The breakdown has a beep of its
    // own, so that case expects two in all and the stop expects one.
    void (*end)(AppHarness&);
    int beeps;  // besides the one for the loss
};

class SoundLost : public SoundInput, public ::testing::WithParamInterface<LossCase> {};

// Sound the input had no room for is never lost silently: the take ends with
// a beep and a line that says how much.
TEST_P(SoundLost, IsReportedWhenTheTakeEnds) {
    harness.Command('rec+');
    Record(kChunkSamples);
    // The script reports this count as it stands; no sound has to overflow. 3528 bytes are 1764
    // samples of 16 bits.
    harness.Sound().lostBytes = 3528;
    const int beeps = harness.Beeps();
    testing::internal::CaptureStderr();
    GetParam().end(harness);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_EQ(harness.Beeps(), beeps + 1 + GetParam().beeps);
    // Searched for rather than compared whole, because a breakdown writes its own line to stderr
    // as well.
    EXPECT_NE(errors.find("TarvolinLive: 3528 bytes of sound arrived while the input had no room and were lost\n"),
              std::string::npos)
        << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SoundLost,
    ::testing::Values(LossCase{"Stopped", [](AppHarness& h) { h.Command('rec-'); }, 0},
                      LossCase{"BrokeDown",
                               [](AppHarness& h) {
                                   h.Sound().failed = true;
                                   h.Clock().Run(0.0025);
                               },
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

// An input that cannot be opened leaves the application running without
// sound; every attempt to record says so.
TEST(SoundInputWithoutDevice, BeepsAndReportsAtStartUpAndAtEveryRecordRequest) {
    // Shared between the test and the input that the factory makes, so the test can still read the
    // counters while the application owns the input.
    auto script = std::make_shared<SoundInputScript>();
    script->refuseOpen = true;
    script->refuseStart = true;  // there is still no input to start
    testing::internal::CaptureStderr();
    AppHarness harness([script] { return std::make_unique<ScriptedSoundInput>(script); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TarvolinLive: cannot open the sound input: scripted failure\n");
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_TRUE(IsWindowVisible(harness.App().GetMainWindow()->GetMainWindow()));
    ASSERT_NE(harness.App().GetSoundSourceInterface()->GetGrabComp(), nullptr);

    testing::internal::CaptureStderr();
    harness.Command('rec+');
    harness.Command('rec+');
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, "TarvolinLive: cannot start recording: scripted failure\n"
                        "TarvolinLive: cannot start recording: scripted failure\n");
    // One beep from start-up and one for each of the two record requests. The script counts
    // refused starts too, hence two starts.
    EXPECT_EQ(harness.Beeps(), 3);
    EXPECT_EQ(script->starts, 2);
    EXPECT_FALSE(harness.App().GetSoundSourceInterface()->GetIsRecording());
}

TEST(SoundInputEnd, DestroyingTheInputStopsItEvenWhenNotRecording) {
    auto harness = std::make_unique<AppHarness>();
    // This reference keeps the script alive after the harness is destroyed, so the stop count can
    // be read. StopRecording leaves the input alone when nothing is being recorded; the stop seen
    // here comes from the destruction.
    std::shared_ptr<SoundInputScript> sound = harness->SoundScript();
    EXPECT_EQ(sound->stops, 0);
    harness.reset();
    EXPECT_EQ(sound->stops, 1);
}

}  // namespace
